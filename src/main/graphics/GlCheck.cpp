/*
 * Names GL error codes from a small table and, after a GL call, takes one pending error and logs
 * it with the caller's file, function and line.
 */
#include "graphics/GlCheck.h"

#include "Logger.h"

namespace {

struct ErrorName {
    GLenum code;
    const char *name;
};

const ErrorName ERROR_NAMES[] = {
    {GL_INVALID_ENUM, "GL_INVALID_ENUM"},
    {GL_INVALID_VALUE, "GL_INVALID_VALUE"},
    {GL_INVALID_OPERATION, "GL_INVALID_OPERATION"},
    {GL_STACK_OVERFLOW, "GL_STACK_OVERFLOW"},
    {GL_STACK_UNDERFLOW, "GL_STACK_UNDERFLOW"},
    {GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY"},
    {GL_INVALID_FRAMEBUFFER_OPERATION, "GL_INVALID_FRAMEBUFFER_OPERATION"},
};

}  // namespace

std::string glErrorName(GLenum error) {
    for (const ErrorName &entry : ERROR_NAMES) {
        if (entry.code == error) {
            return entry.name;
        }
    }
    // Codes not in the table are logged as their decimal digits rather than dropped.
    return std::to_string(error);
}

bool glCheckCall(const char *call, const char *file, const char *func, int line) {
    // glGetError returns and clears one flag per call, so an error left by an earlier unchecked
    // call is reported under this call's name.
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) {
        return true;
    }
    logger(file, func, line, LOG_LEVEL_ERROR, "%s failed: %s", call, glErrorName(error).c_str());
    return false;
}
