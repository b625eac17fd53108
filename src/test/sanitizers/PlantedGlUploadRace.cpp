// A race planted to check CI's ThreadSanitizer step by hand, compiled into the suite only
// with -DENGINE_PLANT_GL_RACE=ON (no build of CI's sets it): a thread of the test with a
// GL context of its own uploads a texture from a buffer while the main thread reads its
// own texture back into the same buffer. Both copies are made inside Mesa, by two threads
// Mesa did not start, so the step must fail on the reports; with the option off, the same
// step passes.
#include "support/GlTestFixture.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

const int SIZE = 256;
const int COPIES = 50;

GLuint makeTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SIZE, SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return texture;
}

class PlantedRace : public GlTestFixture {};

TEST_F(PlantedRace, AThreadWithAContextOfItsOwnUploadsFromABufferTheMainThreadReadsBackInto) {
    SDL_Window *uploaderWindow = SDL_CreateWindow("uploader", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(uploaderWindow, nullptr) << SDL_GetError();
    SDL_GLContext uploaderContext = SDL_GL_CreateContext(uploaderWindow);
    ASSERT_NE(uploaderContext, nullptr) << SDL_GetError();
    ASSERT_TRUE(window().bindGraphicsContext());
    const GLuint readBack = makeTexture();

    std::vector<uint8_t> pixels(SIZE * SIZE * 4, 0x80);
    std::atomic<bool> uploading{false};
    GLenum uploadError = GL_INVALID_OPERATION;
    std::thread uploader([&] {
        if (SDL_GL_MakeCurrent(uploaderWindow, uploaderContext) != 0) {
            uploading = true;
            return;
        }
        GLuint uploaded = makeTexture();
        uploading = true;
        for (int copy = 0; copy < COPIES; copy++) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        glFinish();
        uploadError = glGetError();
        glDeleteTextures(1, &uploaded);
        SDL_GL_MakeCurrent(uploaderWindow, nullptr);
    });
    while (!uploading) {
        std::this_thread::yield();
    }
    for (int copy = 0; copy < COPIES; copy++) {
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    uploader.join();
    EXPECT_EQ(uploadError, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteTextures(1, &readBack);
    SDL_GL_DeleteContext(uploaderContext);
    SDL_DestroyWindow(uploaderWindow);
}

}  // namespace
