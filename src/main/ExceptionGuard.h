// The program entry's last line of defence: runs a body and turns any exception that
// escapes it into one ERROR entry and a failure status.
#pragma once

#include <functional>

// The body's status, or EXIT_FAILURE after the entry for an escaped exception.
int runWithExceptionGuard(const std::function<int()> &body);
