// The animation player in the real player's heap on real GL: keyframe interpolation
// through the engine's interpolate, an image definition drawn where its keyframes put it
// at a given time, and a definition that throws leaving the matrix, state, shader and
// framebuffer stacks as they were.
#include "script/ScriptLibraryPlayerSupport.h"

#include "graphics/GraphicsOpenGl.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "math/TransformationMatrixGlm.h"

#include <epoxy/gl.h>

namespace {

using ScriptLibraryPlayerAnimationTest = ScriptLibraryPlayerTest;

TEST_F(ScriptLibraryPlayerAnimationTest, KeyframesInterpolateOverTheirOwnSpans) {
    startPlayer();
    const struct {
        const char *keyframes;
        double time;
        const char *x;
    } cases[] = {
        // The first keyframe holds from its start; each later one moves from what the
        // earlier ones gave to its own value over its own span.
        {"[{'x': 0, 'start': 0, 'duration': 1}, {'x': 10, 'start': 1, 'duration': 2}]", 0.5, "0"},
        {"[{'x': 0, 'start': 0, 'duration': 1}, {'x': 10, 'start': 1, 'duration': 2}]", 2, "5"},
        {"[{'x': 0, 'start': 0, 'duration': 1}, {'x': 10, 'start': 1, 'duration': 2}]", 3, "10"},
        {"[{'x': 0, 'start': 0, 'duration': 1}, {'x': 10, 'start': 1, 'duration': 2}]", 30, "10"},
        // A keyframe of no duration jumps to its value right after its start.
        {"[{'x': 4, 'start': 0, 'duration': 1}, {'x': 8, 'start': 2, 'duration': 0}]", 1.999, "4"},
        {"[{'x': 4, 'start': 0, 'duration': 1}, {'x': 8, 'start': 2, 'duration': 0}]", 2.001, "8"},
        // Before the first keyframe starts, its values hold; values may be code.
        {"[{'x': '{ return 3 * 2; }', 'start': 5, 'duration': 1}]", 0, "6"},
        // No list: the defaults.
        {"undefined", 1, "7"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(js(std::string("new Player().calculate3dCoordinateAnimation(") + std::to_string(c.time) + ", " +
                     c.keyframes + ", {'x': 7, 'y': 0, 'z': 0}).x"),
                  c.x)
            << c.keyframes << " at " << c.time;
    }

    // The three values move together; one a keyframe leaves out starts from the default.
    EXPECT_EQ(js("var v = new Player().calculate3dCoordinateAnimation(1, [{'x': 1, 'y': '{ return 2; }', 'start': 0,"
                 " 'duration': 0}, {'x': 3, 'y': 6, 'z': 9, 'start': 0, 'duration': 2}], {'x': 7, 'y': 7, 'z': 0});"
                 "[v.x, v.y, v.z].join()"),
              "2,4,4.5");

    // A synced colour list follows the sync progress instead of the time, and holds its
    // first keyframe while the progress is 0.
    const struct {
        double progress;
        const char *red;
    } synced[] = {{0, "0"}, {0.5, "100"}, {1, "200"}};
    for (const auto &s : synced) {
        EXPECT_EQ(js("var d = {'start': 10, 'duration': 2, 'sync': {'color': true, 'progress': " +
                     std::to_string(s.progress) +
                     "}, 'color': [{'r': 0, 'start': 10, 'duration': 0}, {'r': 200, 'start': 10, 'duration': 2}]};"
                     "new Player().calculateColorAnimation(50, d, d.color).r"),
                  s.red)
            << s.progress;
    }
}

TEST_F(ScriptLibraryPlayerAnimationTest, AFailingDefinitionLeavesTheStacksAsTheyWere) {
    startPlayer();
    writeProjectFile("marked.fs", "#version 330 core\nuniform float marker;\nout vec4 c;\n"
                                  "void main() { c = vec4(marker); }\n");
    // With the framebuffer functions, the scene also draws into its own framebuffer,
    // bound when the definition throws.
    const bool withFbo = hasGlobalFunction("fboInit") && hasGlobalFunction("fboBind");
    js(std::string("var loader = new Loader(); loader.setScene('s', {'useFbo': ") + (withFbo ? "true" : "false") +
       "});"
       "loader.addAnimation({'start': 0, 'shader': {'name': 'marked.fs'},"
       "    'runFunction': '{ seenLocation = getUniformLocation(\"marker\"); throw new Error(\"boom\"); }'});"
       "loader.processAnimation(); var seenLocation = -1;");
    ASSERT_EQ(js("String(loader.scenes['s'].animationLayers['000001'][0].error)"), "undefined");

    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    GraphicsOpenGl &graphics = GraphicsOpenGl::getInstance();
    const size_t matrices = matrix.getStackSize();
    const size_t states = graphics.getStateStackSize();
    const size_t programs = ShaderProgramOpenGl::getBindStack().size();
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);

    EXPECT_EQ(js("try { new Player().drawSceneAnimation(loader.scenes['s'], 1); 'drawn' } catch (e) { e.message }"),
              "boom");
    // The definition's program was bound when it threw.
    EXPECT_NE(js("seenLocation"), "4294967295");
    EXPECT_NE(js("seenLocation"), "-1");
    EXPECT_EQ(matrix.getStackSize(), matrices);
    EXPECT_EQ(graphics.getStateStackSize(), states);
    EXPECT_EQ(ShaderProgramOpenGl::getBindStack().size(), programs);
    GLint framebufferAfter = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferAfter);
    EXPECT_EQ(framebufferAfter, framebuffer);
}

TEST_F(ScriptLibraryPlayerAnimationTest, AnImageIsDrawnWhereItsKeyframesPutItAtTheTime) {
    startPlayer();
    SKIP_WITHOUT_FUNCTION("drawTexture");
    // The white picture (1920 x 1080) at a hundredth of its size on the 64 x 36 canvas
    // moves from x 12 to x 52 between seconds 1 and 2.
    js("var loader = new Loader(); loader.setScene('s', {'useFbo': false});"
       "loader.addAnimation({'image': '_embedded/defaultWhite.png', 'scale': [{'uniform2d': 0.01}],"
       "    'position': [{'x': 12, 'y': 18, 'start': 0, 'duration': 1},"
       "                 {'x': 52, 'y': 18, 'start': 1, 'duration': 1}]});"
       "loader.processAnimation();");
    ASSERT_EQ(js("String(loader.scenes['s'].animationLayers['000001'][0].error)"), "undefined");
    Fbo *output = MemoryManager<Fbo>::getInstance().getResource("mainOutputFbo", false);
    ASSERT_NE(output, nullptr);
    const double toPixels = output->getWidth() / 64.0;
    const auto isWhite = [&](double x, double y) {
        Rgba pixel = outputPixel(static_cast<int>(x * toPixels), static_cast<int>(y * toPixels));
        return pixel.r > 200 && pixel.g > 200 && pixel.b > 200;
    };
    const struct {
        double time;
        double x;
    } cases[] = {{0.5, 12}, {1.5, 32}, {2, 52}, {5, 52}};
    for (const auto &c : cases) {
        player().setDrawCallback([&] {
            js("new Player().drawSceneAnimation(loader.scenes['s'], " + std::to_string(c.time) + ")");
        });
        player().mainScreenDraw();
        for (double x : {12.0, 32.0, 52.0}) {
            EXPECT_EQ(isWhite(x, 18), x == c.x) << "time " << c.time << ", x " << x;
        }
    }
    player().setDrawCallback([] {});
}

}  // namespace
