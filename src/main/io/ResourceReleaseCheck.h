// Whether releasing resources left the renderer in error. The resource managers sit
// below the renderer, so the renderer lends its error check while it runs; without
// one, a release is taken as clean.
#pragma once

using ResourceReleaseCheck = bool (*)();

// `check` answers true when an error is pending (and reports it); none removes it.
void setResourceReleaseCheck(ResourceReleaseCheck check);
// True when the check is set and reports an error.
bool resourceReleaseLeftErrors();
