// Automatic uniforms, read back from real GL after a bind: time, Shadertoy inputs,
// sampler units, members of lights and the camera, and the table after a relink.
#include "graphics/ShaderTestSupport.h"

#include "EnginePlayer.h"
#include "graphics/LightManager.h"
#include "time/SystemTime.h"

#include <ctime>

namespace {

class ShaderUniformsTest : public ShaderTest {
protected:
    // Links the quad vertex shader with a fragment shader of the given source.
    ShaderProgramOpenGl *linkWithFragment(const std::string &name, const std::string &source) {
        // The quad vertex shader is reused when one is already registered under "quad.vs".
        ShaderOpenGl *vertex = shader("quad.vs") != nullptr ? shader("quad.vs") : writeShader("quad.vs", QUAD_VERTEX_SHADER);
        bool loaded = false;
        ShaderOpenGl *fragment = writeShader(name + ".fs", source, &loaded);
        // Nothing is linked when the fragment shader fails to load.
        return loaded ? linkProgram(name, {vertex, fragment}) : nullptr;
    }

    // Room for 16 floats, enough for any float type up to a mat4, since GL writes as many values
    // as the uniform's type holds; the result is then cut to count, and unwritten slots stay at
    // -1.
    static std::vector<float> floatsOf(ShaderProgramOpenGl *p, const char *name, int count) {
        std::vector<float> values(16, -1.0f);
        glGetUniformfv(p->getId(), glGetUniformLocation(p->getId(), name), values.data());
        values.resize(static_cast<size_t>(count));
        return values;
    }

    static int intOf(ShaderProgramOpenGl *p, const char *name) {
        GLint value = -1;
        // A failed query leaves -1, since GL writes nothing on an error.
        glGetUniformiv(p->getId(), glGetUniformLocation(p->getId(), name), &value);
        return value;
    }

    // True when the program's table has an automatic setter for name.
    static bool bound(ShaderProgramOpenGl *p, const char *name) { return p->getUniformFunctions().count(name) == 1; }
};

// The timer is paused at 5 seconds, so time / 10 = 0.5 gives 127.5, i.e. 128, and equal red and
// green mean time and iTime got the same value.
TEST_F(ShaderUniformsTest, TimeAndITimeAgreeAndAnIntTimeIsLeftAlone) {
    Timer &timer = EnginePlayer::getInstance().getTimer();
    timer.start();
    timer.pause(true);
    timer.setTime(5.0);

    ShaderProgramOpenGl *seconds = linkWithFragment("seconds", R"(#version 330 core
uniform float time;
uniform float iTime;
out vec4 fragColor;
void main() { fragColor = vec4(time / 10.0, iTime / 10.0, 0.0, 1.0); }
)");
    ShaderProgramOpenGl *counter = linkWithFragment("counter", R"(#version 330 core
uniform int time = 7;
out vec4 fragColor;
void main() { fragColor = vec4(float(time) / 255.0, 0.0, 0.0, 1.0); }
)");
    ASSERT_TRUE(seconds && counter);

    seconds->bind();
    drawQuad();
    seconds->unbind();
    Rgba both = readPixel(5, 5);
    EXPECT_NEAR(both.r, 128, 1);
    EXPECT_EQ(both.r, both.g);

    counter->bind();
    drawQuad();
    counter->unbind();
    // An int time is not set automatically, so it keeps its initializer 7, which reads back as red
    // 7.
    EXPECT_EQ(readPixel(5, 5).r, 7);
    EXPECT_FALSE(bound(counter, "time"));
}

// The unit comes from the name's trailing digits: texture3 gets 3, iChannel2 gets 2 and shadow5, a
// plain sampler2D, gets 5.
TEST_F(ShaderUniformsTest, SamplersAreNumberedByTheirName) {
    ShaderProgramOpenGl *p = linkWithFragment("samplers", R"(#version 330 core
in vec2 texCoord;
uniform sampler2D texture0;
uniform sampler2D texture3;
uniform sampler2D iChannel2;
uniform sampler2D shadow5;
uniform sampler2DShadow shadow10;
out vec4 fragColor;
void main()
{
    fragColor = texture(texture0, texCoord) + texture(texture3, texCoord) + texture(iChannel2, texCoord)
        + texture(shadow5, texCoord) + vec4(texture(shadow10, vec3(texCoord, 0.5)));
}
)");
    ASSERT_NE(p, nullptr);
    p->bind();
    for (auto [name, unit] : {std::pair<const char *, int>{"texture0", 0}, {"texture3", 3}, {"iChannel2", 2},
                              {"shadow5", 5}}) {
        EXPECT_EQ(intOf(p, name), unit) << name;
    }
    p->unbind();
    // A shadow sampler is no automatic uniform: the script sets it.
    EXPECT_FALSE(bound(p, "shadow10"));
    // Left unset, shadow10 keeps the GL default unit 0.
    EXPECT_EQ(intOf(p, "shadow10"), 0);
}

TEST_F(ShaderUniformsTest, ShadertoyInputs) {
    // Two updates make iFrame 2 and give a frame rate from which iTimeDelta is derived as 1 / fps.
    EnginePlayer::getInstance().getFps().update();
    EnginePlayer::getInstance().getFps().update();
    ShaderProgramOpenGl *p = linkWithFragment("inputs", R"(void mainImage( out vec4 fragColor, in vec2 fragCoord )
{
    fragColor = vec4(iResolution, iTimeDelta) + iDate + vec4(float(iFrame), iFrameRate, iTime, 0.0)
        + texture(iChannel1, fragCoord);
}
)");
    ASSERT_NE(p, nullptr);
    p->bind();
    // The date is taken in UTC right after the bind, so the seconds of the day may differ from the
    // bound value by at most 2.
    const time_t now = static_cast<time_t>(SystemTime::getTimeInMilliseconds() / 1000);
    struct tm date {};
    gmtime_r(&now, &date);
    p->unbind();

    // The 32 by 32 window gives iResolution 32, 32 with a depth of 1.
    EXPECT_EQ(floatsOf(p, "iResolution", 3), (std::vector<float>{32.0f, 32.0f, 1.0f}));
    std::vector<float> iDate = floatsOf(p, "iDate", 4);
    EXPECT_EQ(iDate[0], static_cast<float>(date.tm_year + 1900));
    EXPECT_EQ(iDate[1], static_cast<float>(date.tm_mon + 1));
    EXPECT_EQ(iDate[2], static_cast<float>(date.tm_mday));
    EXPECT_NEAR(iDate[3], date.tm_hour * 3600 + date.tm_min * 60 + date.tm_sec, 2.0);
    EXPECT_EQ(intOf(p, "iFrame"), 2);
    const float fps = static_cast<float>(EnginePlayer::getInstance().getFps().getFps());
    EXPECT_EQ(floatsOf(p, "iFrameRate", 1)[0], fps);
    EXPECT_FLOAT_EQ(floatsOf(p, "iTimeDelta", 1)[0], 1.0f / fps);
    EXPECT_EQ(intOf(p, "iChannel1"), 1);
}

// iMouse and iChannelResolution1 only produce a warning; a vec2 iResolution or a vec2 time has the
// wrong type for its setter, so the table ends up empty.
TEST_F(ShaderUniformsTest, UnsupportedInputsWarnAndVec2IsNeverBound) {
    std::string log = captureLog([&] {
        ASSERT_NE(linkWithFragment("unsupported", R"(#version 330 core
uniform vec4 iMouse;
uniform vec3 iChannelResolution1;
uniform vec2 iResolution;
uniform vec2 time;
out vec4 fragColor;
void main() { fragColor = iMouse + vec4(iChannelResolution1, 0.0) + vec4(iResolution, time); }
)"),
                  nullptr);
    });
    EXPECT_NE(log.find("iMouse auto-binding not currently supported"), std::string::npos);
    EXPECT_NE(log.find("iChannelResolution1 auto-binding not currently supported"), std::string::npos);
    EXPECT_TRUE(program("unsupported")->getUniformFunctions().empty());
}

TEST_F(ShaderUniformsTest, LightAndCameraMembersFollowTheEngine) {
    LightManager &lights = LightManager::getInstance();
    lights.setActiveLightCount(0);
    // Linked while no light is on, as the compiled-in lit program is at start-up.
    ShaderProgramOpenGl *p = linkWithFragment("members", R"(#version 330 core
struct Light { int type; vec3 position; vec4 diffuse; vec3 ambient; };
struct Camera { vec3 position; vec3 lookAt; float fov; };
uniform Light light[3];
uniform Camera camera;
uniform int activeLightCount;
out vec4 fragColor;
void main()
{
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 3; i++) {
        sum += light[i].diffuse + vec4(light[i].ambient + light[i].position, float(light[i].type));
    }
    fragColor = sum + vec4(camera.position + camera.lookAt, camera.fov + float(activeLightCount));
}
)");
    ASSERT_NE(p, nullptr);
    lights.getLight(0).setDiffuse(0.25, 0.5, 0.75, 1.0);
    lights.getLight(1).setType(LIGHT_TYPE_POINT);
    lights.getLight(1).setPosition(1.0, 2.0, 3.0);
    lights.getLight(1).setAmbient(0.1, 0.2, 0.3, 0.4);
    lights.getLight(2).setDiffuse(0.5, 0.5, 0.5, 0.5);
    lights.setActiveLightCount(2);
    Camera *camera = EnginePlayer::getInstance().getActiveCamera();
    camera->setPosition(4.0, 5.0, 6.0);
    camera->setLookAt(7.0, 8.0, 9.0);

    // Errors left from earlier calls are drained first, so the check after bind only sees errors
    // that the bind caused.
    while (glGetError() != GL_NO_ERROR) {
    }
    p->bind();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    p->unbind();

    // Lights are switched on after the link, so these values show that the bind reads the current
    // state, not the state at link time.
    EXPECT_EQ(intOf(p, "activeLightCount"), 2);
    EXPECT_EQ(floatsOf(p, "light[0].diffuse", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(intOf(p, "light[1].type"), LIGHT_TYPE_POINT);
    EXPECT_EQ(floatsOf(p, "light[1].position", 3), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    // Declared as vec3, the colour arrives as its rgb.
    EXPECT_EQ(floatsOf(p, "light[1].ambient", 3), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    // Light 2 exists but is not on: its uniforms keep their values.
    EXPECT_EQ(floatsOf(p, "light[2].diffuse", 4), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(floatsOf(p, "camera.position", 3), (std::vector<float>{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(floatsOf(p, "camera.lookAt", 3), (std::vector<float>{7.0f, 8.0f, 9.0f}));
    // The camera's fov member gets no automatic setter.
    EXPECT_FALSE(bound(p, "camera.fov"));
}

// A demo that allows five lights switches light 4 on, but shaders get lights 0 to 3 only.
TEST_F(ShaderUniformsTest, LightFourIsNeverBoundEvenWhenFiveMayBeOn) {
    // The limit is raised so that five lights can really be on, as the assertion checks.
    DemoSettings::getInstance().graphics.maxActiveLightCount = 5;
    LightManager &lights = LightManager::getInstance();
    for (uint32_t i = 0; i < 5; i++) {
        lights.getLight(i).setDiffuse(0.5, 0.5, 0.5, 1.0);
    }
    lights.setActiveLightCount(5);
    ASSERT_EQ(lights.getActiveLightCount(), 5u);
    ShaderProgramOpenGl *p = linkWithFragment("fiveLights", R"(#version 330 core
struct Light { vec4 diffuse; };
uniform Light light[5];
out vec4 fragColor;
void main()
{
    fragColor = light[0].diffuse + light[3].diffuse + light[4].diffuse;
}
)");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(bound(p, "light[0].diffuse"));
    EXPECT_TRUE(bound(p, "light[3].diffuse"));
    // Light 4 is on but gets no setter, so after the bind it still holds zeros while light 3 holds
    // its diffuse colour.
    EXPECT_FALSE(bound(p, "light[4].diffuse"));
    p->bind();
    p->unbind();
    EXPECT_EQ(floatsOf(p, "light[3].diffuse", 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(floatsOf(p, "light[4].diffuse", 4), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
}

// Reloading the fragment shader relinks the program and rebuilds its table: time is gone and color
// is there.
TEST_F(ShaderUniformsTest, ARelinkReplacesTheBindings) {
    ShaderProgramOpenGl *p = linkWithFragment("relinked", R"(#version 330 core
uniform float time;
out vec4 fragColor;
void main() { fragColor = vec4(time); }
)");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(bound(p, "time"));
    // The new source puts a vec4 where the float was: a stale "time" writer would hit it.
    writeFile("relinked.fs", R"(#version 330 core
uniform vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
)");
    ASSERT_TRUE(shader("relinked.fs")->load(false));
    EXPECT_FALSE(bound(p, "time"));
    EXPECT_TRUE(bound(p, "color"));

    while (glGetError() != GL_NO_ERROR) {
    }
    p->bind();
    // No GL error on the bind shows that no setter aimed at the old float location runs against
    // the vec4.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    p->unbind();
}

}  // namespace
