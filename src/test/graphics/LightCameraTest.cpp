// Lights, the light manager's bounds and switch, and the camera's values and text.
#include "io/FileTestSupport.h"

#include "graphics/Camera.h"
#include "graphics/LightManager.h"

namespace {

TEST(LightManagerTest, LightsGrowAtTheEndOnly) {
    LightManager &lights = LightManager::getInstance();
    // Light 0 of the singleton is a directional light with diffuse red 1.
    Light &first = lights.getLight(0);
    EXPECT_EQ(first.getType(), LIGHT_TYPE_DIRECTIONAL);
    EXPECT_EQ(first.getDiffuse().r, 1.0);
    lights.getLight(1).setName("second");
    EXPECT_EQ(lights.getLightCount(), 2u);

    std::string log = captureLog([&] {
        Light beyond;
        beyond.setName("beyond");
        // Index 5 lies past the two lights: the set is refused with a log and the count stays 2.
        lights.setLight(5, beyond);
        // A get past the end logs and falls back to light 0.
        EXPECT_EQ(&lights.getLight(7), &lights.getLight(0));
    });
    EXPECT_EQ(lights.getLightCount(), 2u);
    EXPECT_NE(log.find("Attempted to set light over currently initialized lights. lightIndex:5, lights:2"),
              std::string::npos);
    EXPECT_NE(log.find("Attempted to get light that has not been initialized. lightIndex:7, lights:2"),
              std::string::npos);
}

TEST(LightManagerTest, ActiveCountIsBoundedAndReadsZeroWithoutLighting) {
    LightManager &lights = LightManager::getInstance();
    // The limit is four active lights regardless of how many exist. A request for 5 is refused and
    // the count stays 4.
    lights.setActiveLightCount(4);  // more than exist: allowed
    std::string log = captureLog([&] { lights.setActiveLightCount(5); });
    EXPECT_NE(log.find("Attempted to set more lights than allowed. maxActiveLightCount:4, activeLightCount:5"),
              std::string::npos);
    EXPECT_EQ(lights.getActiveLightCount(), 4u);
    lights.setLighting(false);
    // With lighting off the getter reads 0, yet the stored 4 comes back when lighting is switched
    // on again.
    EXPECT_EQ(lights.getActiveLightCount(), 0u);
    lights.setLighting(true);
    EXPECT_EQ(lights.getActiveLightCount(), 4u);
}

TEST(LightTest, OnlyASpotLightCastsAShadowMap) {
    Light light;
    light.setType(LIGHT_TYPE_POINT);
    // A point light refuses a shadow map and logs its whole description. A spot light accepts one
    // below.
    std::string log = captureLog([&] { light.setGenerateShadowMap(true); });
    EXPECT_FALSE(light.isGenerateShadowMap());
    EXPECT_NE(log.find("Shadow maps can't be generated from this type of light! name: , type: POINT, shadows: 0, "
                       "position: x:0, y:0, z:0, direction: x:0, y:0, z:0, ambient: r:1, g:1, b:1, a:1, diffuse: "
                       "r:1, g:1, b:1, a:1, specular: r:1, g:1, b:1, a:1"),
              std::string::npos)
        << log;
    light.setType(LIGHT_TYPE_SPOT);
    light.setGenerateShadowMap(true);
    EXPECT_TRUE(light.isGenerateShadowMap());
}

TEST(CameraTest, DefaultsAndRelativeLookAt) {
    Camera camera;
    EXPECT_EQ(camera.toString(), "name: Default, position: x:0, y:0, z:2, lookAt: x:0, y:0, z:0, up: x:0, y:1, z:0, "
                                 "aspectRatio: 1.77778, clipPlane: 0.1 - 1000");
    camera.setPosition(1, 2, 3);
    // The look-at is fixed relative to the position at this moment: (1, 2, 3) + (0, 0, -1) = (1,
    // 2, 2). Moving to (9, 9, 9) afterwards leaves it there.
    camera.setLookAtRelative(0, 0, -1);
    camera.setPosition(9, 9, 9);
    EXPECT_EQ(camera.getLookAt().x, 1.0);
    EXPECT_EQ(camera.getLookAt().y, 2.0);
    EXPECT_EQ(camera.getLookAt().z, 2.0);
}

}  // namespace
