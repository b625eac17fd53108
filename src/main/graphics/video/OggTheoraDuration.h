// The length of an Ogg file's first Theora stream, read from the granule position of
// its last page, so that a looping video knows where it wraps without decoding it.
#pragma once

#include <cstddef>

// Seconds of video; 0 when the bytes hold no Theora stream or no timed page.
double oggTheoraDuration(const char *data, size_t size);
