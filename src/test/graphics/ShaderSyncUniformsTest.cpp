// Float uniforms named after sync tracks, read back from real GL after a bind: which
// track a name follows, values that change with the row, names that follow nothing.
#include "graphics/ShaderTestSupport.h"

#include "graphics/UniformSyncSource.h"
#include "support/TestSupport.h"
#include "sync/SyncRocket.h"
#include "time/Timer.h"

#include <sys/stat.h>

namespace {

class ShaderSyncUniformsTest : public ShaderTest {
protected:
    void TearDown() override {
        setUniformSyncSource(nullptr);
        sync.exit();
        ShaderTest::TearDown();
    }

    float floatOf(ShaderProgramOpenGl *p, const char *name) {
        float value = -1.0f;
        glGetUniformfv(p->getId(), glGetUniformLocation(p->getId(), name), &value);
        return value;
    }

    SyncRocket sync;
    Timer timer{fakeclock::now};
};

TEST_F(ShaderSyncUniformsTest, FloatUniformsFollowTheTracksTheirNamesGive) {
    fakeclock::set(fakeclock::START);
    timer.setBeatsPerMinute(60.0);
    timer.start();
    mkdir("sync", 0755);
    ASSERT_TRUE(sync.init(&timer));
    setUniformSyncSource(&sync);
    // camera_z follows camera:z when both exist; fade_in has no camera-like twin.
    for (const char *name : {"camera:z", "camera_z", "fade_in"}) {
        sync_track *track = sync.getTrack(name);
        track->keys = {{0, 0.0f, KEY_LINEAR}, {8, name[6] == ':' ? 1.0f : 4.0f, KEY_STEP}};
    }

    ShaderOpenGl *vertex = writeShader("quad.vs", QUAD_VERTEX_SHADER);
    bool loaded = false;
    ShaderOpenGl *fragment = writeShader("sync.fs", R"(#version 330 core
uniform float camera_z;
uniform float fade_in;
uniform float notATrack;
out vec4 fragColor;
void main() { fragColor = vec4(camera_z, fade_in / 4.0, notATrack + 1.0, 1.0); }
)", &loaded);
    ASSERT_TRUE(loaded);
    ShaderProgramOpenGl *program = linkProgram("sync", {vertex, fragment});
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getUniformFunctions().count("notATrack"), 0u);

    timer.setTimeInBeats(0.5);  // row 4
    sync.update();
    program->bind();
    EXPECT_FLOAT_EQ(floatOf(program, "camera_z"), 0.5f);
    EXPECT_FLOAT_EQ(floatOf(program, "fade_in"), 2.0f);
    drawQuad();
    program->unbind();
    Rgba pixel = readPixel(4, 4);
    EXPECT_NEAR(pixel.r, 128, 1);
    EXPECT_NEAR(pixel.g, 128, 1);

    // Values are read at every bind, not at link time.
    timer.setTimeInBeats(1.0);
    sync.update();
    program->bind();
    EXPECT_FLOAT_EQ(floatOf(program, "camera_z"), 1.0f);
    program->unbind();
}

}  // namespace
