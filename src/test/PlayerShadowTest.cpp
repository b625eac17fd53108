// The player's shadow passes: one capture through the shadow camera for each
// switched-on spot light that casts shadows, every frame, then the main pass through
// the default camera with the shadow map bound on unit 10.
#include "support/PlayerTestSupport.h"

#include "graphics/FboOpenGl.h"
#include "graphics/LightManager.h"
#include "graphics/Shadow.h"
#include "graphics/TextureOpenGl.h"
#include "io/MemoryManager.h"

#include <vector>

namespace {

struct Pass {
    std::string camera;
    std::string stage;
    GLuint unit10;
};

GLuint textureOnUnit10() {
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE10);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(GL_TEXTURE0);
    return static_cast<GLuint>(bound);
}

TEST_F(PlayerTest, ShadowCastingSpotLightsGetTheirPassEveryFrame) {
    startPlayer();
    player().processFrame();
    Shadow *shadow = player().getShadow();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getName(), "shadow10");
    const GLuint depth = static_cast<TextureOpenGl *>(shadow->getFbo()->getDepthTexture())->getId();

    // Two spot lights casting shadows and one that does not.
    LightManager &lights = LightManager::getInstance();
    for (uint32_t i = 0; i < 3; i++) {
        Light &light = lights.getLight(i);
        light.setType(LIGHT_TYPE_SPOT);
        light.setPosition(0, 10, 0);
        light.setDirection(0, -1, -1);
        light.setGenerateShadowMap(i < 2);
    }
    lights.setActiveLightCount(3);

    std::vector<Pass> passes;
    player().setDrawCallback([&passes] {
        passes.push_back({player().getActiveCamera()->getName(), getLoggerPrintState(), textureOnUnit10()});
    });
    for (int frame = 0; frame < 3; frame++) {
        SCOPED_TRACE(frame);
        passes.clear();
        player().mainScreenDraw();
        ASSERT_EQ(passes.size(), 3u);
        for (int capture : {0, 1}) {
            EXPECT_EQ(passes[capture].camera, "shadow10");
            EXPECT_EQ(passes[capture].stage, "SHADOW RENDER");
        }
        EXPECT_EQ(passes[2].camera, "Default");
        EXPECT_EQ(passes[2].stage, "RENDER");
        EXPECT_EQ(passes[2].unit10, depth);
        EXPECT_EQ(getLoggerPrintState(), "RUN");
        EXPECT_NE(textureOnUnit10(), depth);
        // The window's 2D set-up has switched lighting off: the next frame still gets
        // its shadows.
        EXPECT_FALSE(lights.isLighting());
    }

    // Lights switched off cast nothing, and the main pass has no map bound.
    lights.setActiveLightCount(0);
    passes.clear();
    player().mainScreenDraw();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].camera, "Default");
    EXPECT_NE(passes[0].unit10, depth);
}

// The demo's camera moves run in the capture too: they set the eye's camera, while the
// capture still looks through the light's, which stays at the light.
TEST_F(PlayerTest, CameraFunctionsSetTheEyesCameraDuringAShadowCapture) {
    startPlayer();
    player().processFrame();
    Light &light = LightManager::getInstance().getLight(0);
    light.setType(LIGHT_TYPE_SPOT);
    light.setPosition(0, 10, 0);
    light.setDirection(0, -1, -1);
    light.setGenerateShadowMap(true);
    LightManager::getInstance().setActiveLightCount(1);
    const double aspectRatio = DemoSettings::getInstance().graphics.aspectRatio;

    struct Seen {
        std::string camera;
        std::string aspectRatio;
    };
    std::vector<Seen> passes;
    player().setDrawCallback([&passes] {
        const std::string aspectRatio = scriptValue("String(getCameraAspectRatio())");
        scriptValue("setCameraPerspective(0.5, 2, 0.5, 50); setCameraPosition(1, 2, 3);"
                    "setCameraLookAt(1, 2, 0); setCameraUpVector(0, 0, 1)");
        passes.push_back({player().getActiveCamera()->getName(), aspectRatio});
    });
    player().mainScreenDraw();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].camera, "shadow10");
    EXPECT_EQ(passes[1].camera, "Default");
    // The capture's reading is the eye's camera as nothing has set it yet; the main
    // pass reads what the capture set.
    EXPECT_DOUBLE_EQ(std::stod(passes[0].aspectRatio), aspectRatio);
    EXPECT_DOUBLE_EQ(std::stod(passes[1].aspectRatio), 2.0);

    const Camera &eye = *player().getDefaultCamera();
    EXPECT_EQ(eye.toString(), "name: Default, position: x:1, y:2, z:3, lookAt: x:1, y:2, z:0, up: x:0, y:0, z:1, "
                              "aspectRatio: 2, clipPlane: 0.5 - 50");
    EXPECT_DOUBLE_EQ(eye.getFov(), 0.5);
    Camera atTheLight;
    atTheLight.setName("shadow10");
    atTheLight.setPosition(0, 10, 0);
    atTheLight.setLookAt(0, 9, -1);
    EXPECT_EQ(player().getShadow()->getCamera()->toString(), atTheLight.toString());
    EXPECT_DOUBLE_EQ(player().getShadow()->getCamera()->getFov(), atTheLight.getFov());
    EXPECT_EQ(player().getActiveCamera(), &eye);
}

// The map's framebuffer is made as the player starts, at the canvas size, and a shadow
// pass draws into it.
TEST_F(PlayerTest, TheShadowMapsFramebufferIsMadeAtStart) {
    startPlayer();
    // (getResource would make one.)
    EXPECT_EQ(MemoryManager<Fbo>::getInstance().getResources().count("shadow10"), 1u);
    player().processFrame();

    Light &light = LightManager::getInstance().getLight(0);
    light.setType(LIGHT_TYPE_SPOT);
    light.setPosition(0, 10, 0);
    light.setDirection(0, -1, -1);
    light.setGenerateShadowMap(true);
    LightManager::getInstance().setActiveLightCount(1);
    GLint framebufferInPass = -1;
    player().setDrawCallback([&framebufferInPass] {
        if (player().getActiveCamera()->getName() == "shadow10") {
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebufferInPass);
        }
    });
    player().mainScreenDraw();
    Fbo *map = MemoryManager<Fbo>::getInstance().getResource("shadow10", false);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(player().getShadow()->getFbo(), map);
    EXPECT_EQ(map->getWidth(), WindowSettings::getInstance().canvasWidth);
    EXPECT_EQ(framebufferInPass, static_cast<GLint>(static_cast<FboOpenGl *>(map)->getFramebufferId()));
}

}  // namespace
