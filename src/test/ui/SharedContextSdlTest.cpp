#include "ui/SharedContextSdl.h"

#include "support/GlTestFixture.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

class SharedContextSdlTest : public GlTestFixture {};

// What the worker made with its own context is there, complete, for the window's
// context once wait returns; and the window's context is current again on this thread
// both while the job runs and after.
TEST_F(SharedContextSdlTest, ATextureMadeOnTheWorkerIsCompleteForTheMainContext) {
    SDL_GLContext mainContext = SDL_GL_GetCurrentContext();
    const std::thread::id mainThread = std::this_thread::get_id();
    GLuint texture = 0;
    bool onAnotherThread = false;
    SharedContextSdl worker;
    ASSERT_TRUE(worker.start([&] {
        onAnotherThread = std::this_thread::get_id() != mainThread;
        const std::vector<uint8_t> pixels(8 * 4 * 4, 200);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }));
    EXPECT_EQ(SDL_GL_GetCurrentContext(), mainContext);
    EXPECT_TRUE(worker.wait());
    EXPECT_TRUE(onAnotherThread);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), mainContext);

    ASSERT_NE(texture, 0u);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    std::vector<uint8_t> read(8 * 4 * 4, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(read, std::vector<uint8_t>(8 * 4 * 4, 200));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A second job after the first; wait without a job has nothing to report.
    bool ran = false;
    ASSERT_TRUE(worker.start([&] { ran = true; }));
    EXPECT_TRUE(worker.wait());
    EXPECT_TRUE(ran);
    EXPECT_FALSE(worker.wait());
}

// Without a current context there is nothing to share with: nothing starts.
TEST_F(SharedContextSdlTest, NothingStartsWithoutAContextToShareWith) {
    SDL_Window *window = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    SDL_GL_MakeCurrent(window, nullptr);
    SharedContextSdl worker;
    bool ran = false;
    EXPECT_FALSE(worker.start([&] { ran = true; }));
    EXPECT_FALSE(worker.wait());
    EXPECT_FALSE(ran);
    SDL_GL_MakeCurrent(window, context);
}

}  // namespace
