/*
 * Renders the bare frame the player's benchmarks compare against. open builds an SDL window with a
 * 3.3 core context, an offscreen framebuffer with a colour texture (and a depth texture when asked
 * for), a full-screen quad, and a program that samples that texture. frame clears the framebuffer,
 * draws its texture over the window through the quad and swaps, adding each optional step that
 * Steps enables. Any failed step in open returns false and leaves what was already built for
 * close, which the destructor also calls.
 */
#include "support/MinimalGlRenderer.h"

namespace {

const char *const VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec2 position;
out vec2 texCoord;
void main() {
    texCoord = position * 0.5 + 0.5;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

const char *const FRAGMENT_SHADER = R"(#version 330 core
in vec2 texCoord;
out vec4 fragColor;
uniform sampler2D texture0;
void main() {
    fragColor = texture(texture0, texCoord);
}
)";

// A stage that fails to compile is deleted and returned as 0, which open treats as failure.
GLuint compile(GLenum stage, const char *source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

MinimalGlRenderer::~MinimalGlRenderer() {
    close();
}

bool MinimalGlRenderer::open(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    // When video fails to start, videoStarted stays false, so close does not quit a subsystem that
    // never started.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    videoStarted = true;
    // These attributes take effect only for a context created after them, so they come before the
    // window and the context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
        return false;
    }
    // Swap interval 0 turns vertical sync off, so a swap does not wait for the display.
    SDL_GL_SetSwapInterval(0);

    glGenTextures(1, &colorTexture);
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    // The texture has level 0 only and no data; linear filters without mipmaps keep a single-level
    // texture complete for sampling.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    if (steps.depthBuffers) {
        glGenTextures(1, &depthTexture);
        glBindTexture(GL_TEXTURE_2D, depthTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The default framebuffer is rebound before the completeness result is acted on, so a failed
    // check does not leave the offscreen one bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        return false;
    }

    GLuint vertexShader = compile(GL_VERTEX_SHADER, VERTEX_SHADER);
    GLuint fragmentShader = compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
    if (!vertexShader || !fragmentShader) {
        return false;
    }
    program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        return false;
    }

    // Four corners drawn as a triangle strip cover clip space, and the vertex shader maps each
    // coordinate from -1..1 to 0..1, so -1 becomes 0 and 1 becomes 1.
    const GLfloat corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    // Any GL error raised during setup also fails open.
    return glGetError() == GL_NO_ERROR;
}

void MinimalGlRenderer::frame() {
    // Makes this context current so the frame draws into this window even if another context was
    // made current in between.
    SDL_GL_MakeCurrent(window, context);
    // Depth is cleared only when a depth attachment exists.
    GLbitfield clearBits = GL_COLOR_BUFFER_BIT | (steps.depthBuffers ? GL_DEPTH_BUFFER_BIT : 0);
    if (steps.clearWindowFirst) {
        glViewport(0, 0, width, height);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(clearBits);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    // This clear colour is the image the quad shows; 0.4 green is about 102 out of 255.
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(clearBits);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The window is cleared again before the quad covers it.
    glClear(clearBits);
    if (steps.blendOutput) {
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        // The texture's alpha is 1 from the clear, so blending does not change the result but its
        // cost is still paid.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    if (steps.blendOutput) {
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
    }
    if (steps.finishBeforeSwap) {
        // glFinish blocks until all queued GL work is done, which adds the wait that the engine's
        // frame has.
        glFinish();
    }
    SDL_GL_SwapWindow(window);
}

void MinimalGlRenderer::close() {
    // GL objects are freed only while the context still exists and is current; GL ignores name 0,
    // so objects that were never built need no check.
    if (context) {
        SDL_GL_MakeCurrent(window, context);
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteProgram(program);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &colorTexture);
        glDeleteTextures(1, &depthTexture);
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    // SDL video is quit only if open started it, so calling close twice does nothing the second
    // time.
    if (videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted = false;
    }
}
