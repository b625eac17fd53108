// The smallest program that does what a player frame does: an SDL window with an
// OpenGL 3.3 core context, a framebuffer cleared each frame and shown on a quad, and a
// buffer swap. The player's benchmarks measure the engine against it.
#pragma once

#include <epoxy/gl.h>
#include <SDL.h>

class MinimalGlRenderer {
public:
    // Steps of a frame that the engine's window and render pass are bound to take and
    // that a bare program leaves out. All off: the bare program.
    struct Steps {
        // Waits for GL to finish before each swap.
        bool finishBeforeSwap = false;
        // Clears the window before drawing into the framebuffer.
        bool clearWindowFirst = false;
        // Gives the framebuffer a depth texture and clears depth with colour.
        bool depthBuffers = false;
        // Draws the quad with depth test and alpha blending on.
        bool blendOutput = false;

        // Every step above: the frame of the engine. Its output texture's mip levels,
        // whatever its filter, are not among them: a quad drawn 1:1 samples level 0
        // alone, and the engine builds them only for a smaller window.
        static Steps ofEngine() {
            Steps steps;
            steps.finishBeforeSwap = true;
            steps.clearWindowFirst = true;
            steps.depthBuffers = true;
            steps.blendOutput = true;
            return steps;
        }
    };

    MinimalGlRenderer() = default;
    explicit MinimalGlRenderer(const Steps &steps) : steps(steps) {}
    ~MinimalGlRenderer();
    MinimalGlRenderer(const MinimalGlRenderer &) = delete;
    MinimalGlRenderer &operator=(const MinimalGlRenderer &) = delete;

    // Starts SDL video, opens a hidden window of the given size with vertical sync off
    // and creates the framebuffer, the quad and its program.
    bool open(int width, int height);
    // Clears the framebuffer, draws it on the quad into the window and swaps.
    void frame();
    void close();

private:
    Steps steps;
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint framebuffer = 0;
    GLuint colorTexture = 0;
    GLuint depthTexture = 0;
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    int width = 0;
    int height = 0;
    bool videoStarted = false;
};
