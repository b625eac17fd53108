// Drawing imported models on real GL and reading the picture back: the sample OBJ box
// lit from one side through the default program, and a node tree placed by its
// transformations.
#include "graphics/model/ModelTestSupport.h"

#include "graphics/GraphicsOpenGl.h"
#include "graphics/LightManager.h"
#include "math/TransformationMatrixGlm.h"

#include <glm/gtc/quaternion.hpp>

namespace {

// A COLLADA scene whose nodes (`nodes`) may show the quad from -1 to 1 by its id "quad".
std::string quadScene(const std::string &nodes) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Y_UP</up_axis></asset>
  <library_geometries>
    <geometry id="quad" name="quad"><mesh>
      <source id="quad-positions"><float_array id="quad-positions-array" count="12">-1 -1 0 1 -1 0 1 1 0 -1 1 0</float_array>
        <technique_common><accessor source="#quad-positions-array" count="4" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
      <vertices id="quad-vertices"><input semantic="POSITION" source="#quad-positions"/></vertices>
      <polylist count="1"><input semantic="VERTEX" source="#quad-vertices" offset="0"/><vcount>4</vcount><p>0 1 2 3</p></polylist>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="Scene" name="Scene">)" +
           nodes + R"(
    </visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#Scene"/></scene>
</COLLADA>
)";
}

class ModelDrawTest : public ModelTest {
protected:
    ModelDrawTest() : ModelTest(96, 64) {}

    void clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

TEST_F(ModelDrawTest, SampleBoxIsBrighterOnTheSideOfItsLight) {
    ModelAssimp *box = model(copySample("OBJ/box.obj"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->load());

    LightManager &lights = LightManager::getInstance();
    Light &light = lights.getLight(0);
    light.setType(LIGHT_TYPE_POINT);
    light.setPosition(4, 0.5, 2);
    light.setDiffuse(1, 1, 1, 1);
    light.setAmbient(0.1, 0.1, 0.1, 1);
    light.setSpecular(0, 0, 0, 1);
    lights.setActiveLightCount(1);
    GraphicsOpenGl::getInstance().setColor(Color(1, 1, 1, 1));

    // Turned by 45 degrees about y, the box shows two faces: one towards the light on
    // the right, one away from it on the left.
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    matrix.perspective3d(CameraView::defaultView());
    const glm::dquat turn = glm::angleAxis(glm::radians(45.0), glm::dvec3(0, 1, 0));
    matrix.rotateQuaternion(turn.w, turn.x, turn.y, turn.z);
    clear();
    box->draw(0.0);
    glFinish();

    const Rgba background = readPixel(2, 2);
    const Rgba litFace = readPixel(56, 32);
    const Rgba farFace = readPixel(40, 32);
    EXPECT_EQ(background, (Rgba{0, 0, 0, 255}));
    EXPECT_GT(farFace.r + farFace.g + farFace.b, 0) << farFace;
    EXPECT_GT(litFace.r, farFace.r + 40) << litFace << " " << farFace;
    EXPECT_GT(litFace.g, farFace.g + 40) << litFace << " " << farFace;
    // The model leaves the matrix stack as it found it.
    EXPECT_EQ(matrix.getStackSize(), 0u);
}

TEST_F(ModelDrawTest, NodesArePlacedByTheirTransformations) {
    // Two boxes in one file, the second one a child node moved to the right and
    // scaled down: its translation is not scaled with it.
    writeFile("pair.dae", quadScene(R"(
      <node id="parent" name="parent">
        <matrix>0.25 0 0 -0.5 0 0.25 0 0 0 0 0.25 0 0 0 0 1</matrix>
        <instance_geometry url="#quad"/>
        <node id="child" name="child">
          <matrix>0.5 0 0 4 0 0.5 0 0 0 0 0.5 0 0 0 0 1</matrix>
          <instance_geometry url="#quad"/>
        </node>
      </node>)"));
    ModelAssimp *pair = model("pair.dae");
    ASSERT_NE(pair, nullptr);
    ASSERT_TRUE(pair->load());
    LightManager::getInstance().setActiveLightCount(0);
    GraphicsOpenGl::getInstance().setColor(Color(1, 1, 1, 1));

    // Clip space straight: x from -1 to 1 across 96 pixels.
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    matrix.perspective2d(2, 2);
    matrix.translate(1, 1, 0);
    clear();
    pair->draw(0.0);
    glFinish();

    // The parent quad covers x -0.75 to -0.25 (pixels 12 to 36); the child sits at
    // -0.5 + 0.25 * 4 = 0.5 with a half-width of 0.125 (pixels 66 to 78).
    const Rgba white{255, 255, 255, 255};
    const Rgba black{0, 0, 0, 255};
    EXPECT_EQ(readPixel(24, 32), white);
    EXPECT_EQ(readPixel(72, 32), white);
    EXPECT_EQ(readPixel(48, 32), black);
    EXPECT_EQ(readPixel(84, 32), black);
    EXPECT_EQ(readPixel(62, 32), black);
}

TEST_F(ModelDrawTest, AHierarchyAtTheDepthLimitIsPlacedLevelByLevel) {
    // Every level moves 1/256 to the right; the deepest one shows the quad, scaled to
    // a half-width of 0.125.
    const size_t levels = ModelAssimp::MAX_NODE_DEPTH;
    std::string nodes;
    for (size_t i = 0; i < levels; i++) {
        nodes += "<node id=\"level" + std::to_string(i) + "\"><translate>0.00390625 0 0</translate>";
    }
    nodes += "<scale>0.125 0.125 1</scale><instance_geometry url=\"#quad\"/>";
    for (size_t i = 0; i < levels; i++) {
        nodes += "</node>";
    }
    writeFile("deep.dae", quadScene(nodes));
    ModelAssimp *deep = model("deep.dae");
    ASSERT_TRUE(deep->load());
    LightManager::getInstance().setActiveLightCount(0);
    GraphicsOpenGl::getInstance().setColor(Color(1, 1, 1, 1));
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    matrix.perspective2d(2, 2);
    matrix.translate(0.5, 1, 0);
    clear();
    deep->draw(0.0);
    glFinish();

    // From -0.5 the levels add up to 0.5 (pixels 66 to 78).
    EXPECT_EQ(readPixel(72, 32), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(readPixel(62, 32), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(readPixel(24, 32), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(matrix.getStackSize(), 0u);
}

}  // namespace
