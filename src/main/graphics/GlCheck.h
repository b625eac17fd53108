// The one GL error check of the engine: after a GL call, names the failing call and
// the GL error and logs both at the caller's location. Needs a current GL context.
#pragma once

#include <epoxy/gl.h>

#include <string>

// "GL_INVALID_ENUM" and the other core error names; any other code as its decimal digits.
std::string glErrorName(GLenum error);

// Takes one pending GL error, if any; logs ERROR "<call> failed: <error name>" at the
// given location. Returns true when there was no error.
bool glCheckCall(const char *call, const char *file, const char *func, int line);

// Runs a GL call and checks it: `if (!GL_CHECK(glBindTexture(...))) return false;`
#define GL_CHECK(call) ((call), glCheckCall(#call, __FILE__, __func__, __LINE__))
