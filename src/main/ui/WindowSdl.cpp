/*
 * Opens SDL windows that all draw with one GL context kept in file-scope state. The first bind
 * creates that context, each opened window holds one reference, and close gives it back, so the
 * last release deletes the context. Opening sets the core-profile attributes from the demo
 * settings, creates the window (at desktop size when fullscreen), binds the context and
 * initialises the OpenGL renderer, in that order. Resize copies the drawable size into the window
 * and, for the main window only, into the window settings. A swap presents the default framebuffer
 * and leaves whatever framebuffer was bound still bound.
 */
#include "ui/WindowSdl.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/GraphicsOpenGl.h"

namespace {

// Created by the first bindGraphicsContext, on whichever window is binding then; deleted by the
// close that drops the reference count below one.
SDL_GLContext sharedContext = nullptr;
// Number of windows whose holdsContext flag is set: open raises it and close lowers it.
int contextReferenceCount = 0;

}  // namespace

WindowSdl *WindowSdl::newInstance() {
    return new WindowSdl();
}

WindowSdl::~WindowSdl() {
    // A window deleted without its close still gives back its context reference.
    WindowSdl::close();
}

int WindowSdl::getContextReferenceCount() {
    return contextReferenceCount;
}

bool WindowSdl::init() {
    return true;
}

bool WindowSdl::exit() {
    return close();
}

bool WindowSdl::setOpenGlAttribute(SDL_GLattr attribute, const char *name, int value) {
    int result = SDL_GL_SetAttribute(attribute, value);
    if (result != 0) {
        LOG_WARNING("Could not set OpenGL attribute %s to %d, error code: %d, error: %s", name, value, result,
                    SDL_GetError());
        return false;
    }
    return true;
}

bool WindowSdl::open() {
    // The flag stops a second open without a close from counting twice. The reference is taken
    // even when the open then fails, and close or the destructor gives it back.
    if (!holdsContext) {
        holdsContext = true;
        contextReferenceCount++;
    }

    const GraphicsSettings &graphics = DemoSettings::getInstance().graphics;
    // These attributes only shape contexts created afterwards, so they must be set before
    // bindGraphicsContext creates the first one; a failure only logs a warning.
    setOpenGlAttribute(SDL_GL_CONTEXT_PROFILE_MASK, "SDL_GL_CONTEXT_PROFILE_MASK", SDL_GL_CONTEXT_PROFILE_CORE);
    setOpenGlAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, "SDL_GL_CONTEXT_MAJOR_VERSION", graphics.openGlMajorVersion);
    setOpenGlAttribute(SDL_GL_CONTEXT_MINOR_VERSION, "SDL_GL_CONTEXT_MINOR_VERSION", graphics.openGlMinorVersion);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (GuiSettings::getInstance().tool) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    // A fullscreen window is made at the desktop's size from the start. Without a
    // window manager (Xvfb) the fullscreen request cannot resize it, while the size it
    // reports is the screen's: a window larger than the screen would show part of the
    // picture, drawn for a size it does not have.
    int createWidth = static_cast<int>(width);
    int createHeight = static_cast<int>(height);
    SDL_DisplayMode desktop;
    // Example: a 1280x720 fullscreen request on a 1920x1080 desktop creates a 1920x1080 window. If
    // the desktop mode cannot be read, the stored size is used.
    if (fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        createWidth = desktop.w;
        createHeight = desktop.h;
    }
    sdlWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, createWidth,
                                 createHeight, flags);
    if (!sdlWindow) {
        LOG_FATAL("Window could not be created. error: %s", SDL_GetError());
        return false;
    }

    // Applies the stored flag to the new window. This also runs resize, so the drawable size is
    // published before the renderer initialises.
    setFullscreen(fullscreen);
    showCursor(!fullscreen);

    // Binding first means the renderer's init runs with this window's context current.
    if (!bindGraphicsContext()) {
        return false;
    }
    if (!GraphicsOpenGl::getInstance().init()) {
        LOG_FATAL("Failed to initialize graphics");
        return false;
    }
    return true;
}

void WindowSdl::enableVerticalSync() {
    // Adaptive sync (late swaps tear instead of waiting) first, plain sync as fallback.
    if (SDL_GL_SetSwapInterval(-1) == 0) {
        return;
    }
    LOG_DEBUG("Could not enable VSYNC with late swap tearing, attempting to fallback to normal VSYNC. error: %s",
              SDL_GetError());
    if (SDL_GL_SetSwapInterval(1) != 0) {
        LOG_WARNING("Could not '%s' VSYNC. error: %s", "enable", SDL_GetError());
    }
}

bool WindowSdl::bindGraphicsContext() {
    if (!sdlWindow) {
        LOG_ERROR("Window not created");
        return false;
    }
    // Only the first window to bind creates the context, and vertical sync is set on it at that
    // moment. Later windows only make it current on their own surface.
    if (!sharedContext) {
        sharedContext = SDL_GL_CreateContext(sdlWindow);
        if (!sharedContext) {
            LOG_FATAL("Window OpenGL context could not be created. error: %s", SDL_GetError());
            return false;
        }
        if (WindowSettings::getInstance().verticalSync) {
            enableVerticalSync();
        }
    }
    // Each bind makes the one context current on this window's surface, so a window must bind
    // before it draws to itself.
    if (SDL_GL_MakeCurrent(sdlWindow, sharedContext) != 0) {
        LOG_FATAL("Could not make OpenGL context current, error: %s", SDL_GetError());
        return false;
    }
    return true;
}

void *WindowSdl::getGraphicsContext() const {
    return sharedContext;
}

void WindowSdl::swapBuffers() {
    // Remembers the bound draw framebuffer and binds the default one for the swap, then restores
    // the binding afterwards. A binding of 0 needs no rebind.
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    if (drawFramebuffer != 0) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    }
    // Waits for every queued GL command to complete before the buffers are swapped.
    glFinish();
    SDL_GL_SwapWindow(sdlWindow);
    if (drawFramebuffer != 0) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    }
}

bool WindowSdl::close() {
    // The flag makes close idempotent, so exit followed by the destructor releases only once.
    // Example: two open windows give a count of 2. The first close leaves 1 and keeps the context;
    // the second drops it to 0 and deletes it.
    if (holdsContext) {
        holdsContext = false;
        contextReferenceCount--;
        if (sharedContext && contextReferenceCount < 1) {
            SDL_GL_DeleteContext(sharedContext);
            sharedContext = nullptr;
        }
    }
    if (sdlWindow) {
        SDL_DestroyWindow(sdlWindow);
        sdlWindow = nullptr;
    }
    return true;
}

bool WindowSdl::setFullscreen(bool flag) {
    // The flag is stored even without a window, so a later open applies it.
    fullscreen = flag;
    if (!sdlWindow) {
        return true;
    }
    // Desktop fullscreen keeps the desktop's mode. If it fails, leaving fullscreen just returns
    // false, while entering falls back to SDL's mode-changing fullscreen.
    if (SDL_SetWindowFullscreen(sdlWindow, flag ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        LOG_WARNING("Could not setup fullscreen=%s, error: %s", flag ? "true" : "false", SDL_GetError());
        if (!flag) {
            return false;
        }
        if (SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) != 0) {
            LOG_ERROR("Could not setup fallback fullscreen=%s, error: %s", "true", SDL_GetError());
            return false;
        }
    }
    // Only a successful change publishes the new drawable size.
    resize();
    return true;
}

bool WindowSdl::isFullscreen() const {
    return fullscreen;
}

bool WindowSdl::setTitle(const std::string &newTitle, const std::string &newSuffix) {
    bool changed = Window::setTitle(newTitle, newSuffix);
    // SDL gets the joined title and suffix only when a part changed, so renewing the same texts
    // every frame makes no SDL call.
    if (changed && sdlWindow) {
        SDL_SetWindowTitle(sdlWindow, (title + titleSuffix).c_str());
    }
    return changed;
}

void WindowSdl::resize() {
    if (!sdlWindow) {
        return;
    }
    int drawableWidth = 0;
    int drawableHeight = 0;
    // The drawable size is in pixels, which under high DPI can exceed the window's size in screen
    // units.
    SDL_GL_GetDrawableSize(sdlWindow, &drawableWidth, &drawableHeight);
    // The window remembers its own surface size, so whatever draws into it (the editor
    // layout, a screenshot) covers what is really there.
    width = static_cast<uint32_t>(drawableWidth);
    height = static_cast<uint32_t>(drawableHeight);
    if (!isMainWindow()) {
        return;
    }
    WindowSettings &settings = WindowSettings::getInstance();
    // Logs only a real change, but always writes the settings.
    if (width != settings.width || height != settings.height) {
        LOG_INFO("Window resized to %dx%d!", drawableWidth, drawableHeight);
    }
    settings.setDimensions(width, height);
}

bool WindowSdl::setFocus(bool focus) {
    focused = focus;
    return focused;
}

bool WindowSdl::hasFocus() const {
    return focused;
}

void WindowSdl::show(bool visible) {
    if (!sdlWindow) {
        LOG_ERROR("Window not created");
        return;
    }
    if (visible) {
        SDL_ShowWindow(sdlWindow);
        SDL_RaiseWindow(sdlWindow);
        setFocus(true);
    } else {
        setFocus(false);
        SDL_HideWindow(sdlWindow);
    }
}

void WindowSdl::showCursor(bool visible) {
    bool shown = visible || GuiSettings::getInstance().editor;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

uint32_t WindowSdl::getWindowId() const {
    return sdlWindow ? SDL_GetWindowID(sdlWindow) : 0;
}

void WindowSdl::showMessageBox(int level, const char *boxTitle, const char *message) {
    if (!LoggerSettings::getInstance().showMessageBox) {
        return;
    }
    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    // Warning maps to a warning box, error and fatal map to an error box, and every other level
    // maps to information.
    if (level == LOG_LEVEL_WARNING) {
        kind = SDL_MESSAGEBOX_WARNING;
    } else if (level == LOG_LEVEL_ERROR || level == LOG_LEVEL_FATAL) {
        kind = SDL_MESSAGEBOX_ERROR;
    }
    // With no parent window, the box can show even while no window is open.
    if (SDL_ShowSimpleMessageBox(kind, boxTitle, message, nullptr) != 0) {
        LOG_WARNING("Could not show message box, error: %s", SDL_GetError());
    }
}
