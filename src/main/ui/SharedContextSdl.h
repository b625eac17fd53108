// A second OpenGL context that shares objects (textures) with the windows' context and
// runs one job on a worker thread, beside the main thread's own GL work: start-up
// uploads the large default texture this way while it compiles the default shaders.
// Where SDL draws through EGL the worker makes its context itself, without a surface,
// so the main thread spends nothing on it; elsewhere SDL makes it for a hidden window
// of its own (a window's surface is current on one thread at a time). Started, waited
// for and destroyed on the main thread, with the windows' context current.
#pragma once

#include <SDL.h>

#include <functional>
#include <thread>

class SharedContextSdl {
public:
    SharedContextSdl() = default;
    // Waits for the job.
    ~SharedContextSdl();
    SharedContextSdl(const SharedContextSdl &) = delete;
    SharedContextSdl &operator=(const SharedContextSdl &) = delete;

    // Starts `job` on the worker, where it runs with the shared context current. False,
    // with nothing started, when there is no context to share with.
    bool start(std::function<void()> job);
    // Returns once the job has run and GL has finished its commands: what it made is
    // complete for the main context. Then frees the context. False when the job could
    // not run (no shared context could be made current on the worker): the caller does
    // the work itself.
    bool wait();

private:
    bool startOnEgl(std::function<void()> &job);
    bool startOnHiddenWindow(std::function<void()> &job);

    SDL_Window *hiddenWindow = nullptr;
    SDL_GLContext context = nullptr;
    std::thread worker;
    bool ran = false;
};
