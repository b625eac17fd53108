/*
 * Runs a job on a worker thread with its own OpenGL context shared with the caller's current one,
 * so that objects the job creates are visible to the main context. start tries a surfaceless EGL
 * context first and, failing that, a hidden SDL window with its own context. wait joins the
 * worker, frees the hidden window and context on the calling thread, and reports whether the job
 * ran. If it returns false, the job never ran.
 */
#include "ui/SharedContextSdl.h"

#include "Logger.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstring>
#include <iterator>
#include <vector>

namespace {

// SDL's video drivers that draw through EGL (X11 uses GLX unless told otherwise).
const char *const EGL_VIDEO_DRIVERS[] = {"offscreen", "wayland", "kmsdrm"};

// True only for the listed drivers. With no video driver started, the EGL path is skipped.
bool sdlDrawsThroughEgl() {
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver) {
        return false;
    }
    for (const char *eglDriver : EGL_VIDEO_DRIVERS) {
        if (std::strcmp(driver, eglDriver) == 0) {
            return true;
        }
    }
    return false;
}

bool hasEglExtension(EGLDisplay display, const char *name) {
    const char *extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!extensions) {
        return false;
    }
    const size_t length = std::strlen(name);
    // Matches whole space-separated tokens only. For example, a name that is a prefix of a longer
    // extension (followed by '_') is skipped, and the search resumes past it.
    for (const char *found = std::strstr(extensions, name); found; found = std::strstr(found + length, name)) {
        const char after = found[length];
        if ((found == extensions || found[-1] == ' ') && (after == ' ' || after == '\0')) {
            return true;
        }
    }
    return false;
}

// Yields 0 when SDL cannot report the attribute.
int glAttribute(SDL_GLattr attribute) {
    int value = 0;
    SDL_GL_GetAttribute(attribute, &value);
    return value;
}

}  // namespace

SharedContextSdl::~SharedContextSdl() {
    wait();
}

bool SharedContextSdl::start(std::function<void()> job) {
    // One job at a time, and only from a thread that has a context current to share with.
    if (worker.joinable() || !SDL_GL_GetCurrentContext()) {
        return false;
    }
    ran = false;
    // The job is moved away only once a thread is created, so a path that fails before that leaves
    // it intact for the next one.
    return startOnEgl(job) || startOnHiddenWindow(job);
}

// The worker makes its context current without a surface; the configuration and the
// version are those of the context it shares with.
bool SharedContextSdl::startOnEgl(std::function<void()> &job) {
    if (!sdlDrawsThroughEgl()) {
        return false;
    }
    EGLDisplay display = eglGetCurrentDisplay();
    EGLContext shared = eglGetCurrentContext();
    if (display == EGL_NO_DISPLAY || shared == EGL_NO_CONTEXT ||
        !hasEglExtension(display, "EGL_KHR_surfaceless_context")) {
        return false;
    }
    // The worker's config is found by the shared context's own config ID, so both contexts have
    // matching configurations.
    EGLint configId = 0;
    if (!eglQueryContext(display, shared, EGL_CONFIG_ID, &configId)) {
        return false;
    }
    const EGLint byId[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, byId, &config, 1, &configs) || configs != 1) {
        return false;
    }
    // Version and profile are read from the SDL attributes, which are assumed to still hold what
    // the current context was made with.
    const bool core = glAttribute(SDL_GL_CONTEXT_PROFILE_MASK) == SDL_GL_CONTEXT_PROFILE_CORE;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        glAttribute(SDL_GL_CONTEXT_MAJOR_VERSION),
                                        EGL_CONTEXT_MINOR_VERSION,
                                        glAttribute(SDL_GL_CONTEXT_MINOR_VERSION),
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        core ? EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT
                                             : EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                        EGL_NONE};
    std::vector<EGLint> attributes(std::begin(contextAttributes), std::end(contextAttributes));
    worker = std::thread([this, display, config, shared, attributes, job = std::move(job)] {
        eglBindAPI(EGL_OPENGL_API);
        EGLContext own = eglCreateContext(display, config, shared, attributes.data());
        if (own == EGL_NO_CONTEXT) {
            LOG_DEBUG("No shared OpenGL context, the work stays on the main thread. EGL error: 0x%x", eglGetError());
            eglReleaseThread();
            return;
        }
        if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, own)) {
            job();
            // glFinish makes the job's GL work complete before ran is set and before wait can
            // return to the caller.
            glFinish();
            ran = true;
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        // Runs even when eglMakeCurrent failed. The context is destroyed and ran stays false.
        eglDestroyContext(display, own);
        eglReleaseThread();
    });
    return true;
}

bool SharedContextSdl::startOnHiddenWindow(std::function<void()> &job) {
    SDL_Window *mainWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext mainContext = SDL_GL_GetCurrentContext();
    // Sharing is switched on only around this one creation and switched off afterwards, so that
    // later contexts do not share.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    hiddenWindow = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (hiddenWindow) {
        // Current on this thread once made: the windows' context comes back right after.
        context = SDL_GL_CreateContext(hiddenWindow);
    }
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // SDL_GL_CreateContext left the new context current on this thread, so the caller's window and
    // context are restored.
    SDL_GL_MakeCurrent(mainWindow, mainContext);
    if (!context) {
        LOG_DEBUG("No shared OpenGL context, the work stays on the main thread. error: %s", SDL_GetError());
        // Worker is not joinable here, so wait only destroys the hidden window.
        wait();
        return false;
    }
    worker = std::thread([this, job = std::move(job)] {
        if (SDL_GL_MakeCurrent(hiddenWindow, context) != 0) {
            LOG_DEBUG("Could not make the shared OpenGL context current, error: %s", SDL_GetError());
            return;
        }
        job();
        glFinish();
        ran = true;
        SDL_GL_MakeCurrent(nullptr, nullptr);
    });
    return true;
}

// Context and window are deleted only after the join, so the worker never loses them while it uses
// them. ran is reset so that the next start begins clean.
bool SharedContextSdl::wait() {
    if (worker.joinable()) {
        worker.join();
    }
    if (context) {
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (hiddenWindow) {
        SDL_DestroyWindow(hiddenWindow);
        hiddenWindow = nullptr;
    }
    const bool jobRan = ran;
    ran = false;
    return jobRan;
}
