// Pictures and texts in a lit 3D scene, drawn by the script library's player as a demo
// defines them: the picture with transparency of the first demo and a text whose letter
// has a hole, in front of the 3D scene example's textured cube, with a light on. Each
// frame is compared with the frame of a time when the picture and the text are no
// longer shown: what is transparent shows exactly what lies behind it. The same
// picture and text drawn in 2D read back as the picture's own texels and the text's
// colour.
#include "support/BuildPaths.h"
#include "support/PlayerTestSupport.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <stb_image.h>
#include <stb_truetype.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

const std::string SOURCE = engineSourceDir;

// The camera 6 units in front of the origin, light 0 on as in the 3D scene example,
// and the example's cube, four times its size, behind the origin: its textured front
// face fills the middle of the view. The picture and the text are shown for the first
// second only.
std::string demo(const std::string &perspective, const std::string &pictureKeys, const std::string &textKeys) {
    return "Demo.prototype.init = function() {\n"
           "    this.loader.setScene('main', {'useFbo': false});\n"
           "    this.loader.addAnimation([\n"
           "        {'layer': 1, 'start': 0, 'duration': 2, 'camera': 'eye',\n"
           "         'perspective': [{'fov': 0.8, 'near': 0.1, 'far': 100}],\n"
           "         'position': [{'x': 0, 'y': 0, 'z': 6}], 'target': [{'x': 0, 'y': 0, 'z': 0}]},\n"
           "        {'layer': 1, 'start': 0, 'duration': 2, 'light': {'index': 0, 'action': 'begin'},\n"
           "         'lightType': Light.type.DIRECTIONAL, 'direction': [{'x': -1, 'y': -2, 'z': -1.5}],\n"
           "         'ambientColor': [{'r': 70, 'g': 70, 'b': 80}],\n"
           "         'diffuseColor': [{'r': 255, 'g': 245, 'b': 225}],\n"
           "         'specularColor': [{'r': 90, 'g': 90, 'b': 90}]},\n"
           "        {'layer': 2, 'start': 0, 'duration': 2, 'object': 'cube.obj',\n"
           "         'position': [{'x': 0, 'y': 0, 'z': -6}], 'scale': [{'uniform3d': 4}]},\n"
           "        {'layer': 3, 'start': 0, 'duration': 1, 'image': 'logo.png', 'perspective': '" +
           perspective + "', " + pictureKeys +
           "},\n"
           "        {'layer': 4, 'start': 0, 'duration': 1,\n"
           "         'text': {'string': 'O', 'name': 'DejaVuSans.ttf', 'perspective': '" +
           perspective + "'}, " + textKeys +
           "}\n"
           "    ]);\n"
           "};\n";
}

// The pixels (left, bottom, right, top; inclusive) that differ from `behind` inside a
// rectangle of the frame.
struct Box {
    int left = INT_MAX;
    int bottom = INT_MAX;
    int right = INT_MIN;
    int top = INT_MIN;

    bool empty() const { return left > right; }
};

Box changedBox(const SceneFrame &frame, const SceneFrame &behind, int fromX, int toX) {
    Box box;
    for (int y = 0; y < frame.height; y++) {
        for (int x = fromX; x < toX; x++) {
            if (!(frame.at(x, y) == behind.at(x, y))) {
                box = {std::min(box.left, x), std::min(box.bottom, y), std::max(box.right, x), std::max(box.top, y)};
            }
        }
    }
    return box;
}

class Player3dPictureTextTest : public PlayerSceneTest {
protected:
    // The project: the demo, the 3D scene example's cube, the first demo's picture and
    // the examples' font, on a canvas of one unit a pixel.
    void start(const std::string &demoText) {
        namespace fs = std::filesystem;
        for (const char *file : {"cube.obj", "cube.mtl", "crate.png"}) {
            fs::copy_file(SOURCE + "/examples/3d-scene/" + file, scratch->path() + "/" + file);
        }
        fs::copy_file(SOURCE + "/examples/first-demo/logo.png", scratch->path() + "/logo.png");
        fs::copy_file(SOURCE + "/examples/DejaVuSans.ttf", scratch->path() + "/DejaVuSans.ttf");
        TinyProject project;
        project.length = 2.0;
        project.demo = demoText;
        project.settings = {{"graphics",
                             {{"canvasWidth", WIDTH},
                              {"canvasHeight", HEIGHT},
                              {"clearColor", {{"r", 0.05}, {"g", 0.07}, {"b", 0.12}, {"a", 1.0}}}}}};
        writeTinyProject(scratch->path(), project);
        startPaused();
    }

    // The frames with the picture and the text (0.5 s) and without them (1.5 s), with
    // the log of the whole run; GL's error flag is read after the frames.
    void playBothFrames(const std::string &demoText) {
        log = captureStandardOutput([&] {
            start(demoText);
            if (started) {
                shown = frameAt(0.5);
                behind = frameAt(1.5);
                glError = glGetError();
            }
        });
        ASSERT_TRUE(started) << log;
        ASSERT_EQ(shown.width, WIDTH);
        ASSERT_EQ(behind.width, WIDTH);
    }

    void expectCleanRun() const {
        EXPECT_EQ(glError, static_cast<GLenum>(GL_NO_ERROR));
        for (const char *level : {"WARNING:\n", "ERROR:\n", "FATAL:\n"}) {
            EXPECT_EQ(log.find(level), std::string::npos) << log;
        }
    }

    // The changed pixels of the text, in the right half, where the text stands: the
    // middle of the "O" is its hole, the middle of its left side is the letter.
    Box expectTheLetterHasItsHole() const {
        const Box letter = changedBox(shown, behind, WIDTH / 2, WIDTH);
        if (letter.empty()) {
            ADD_FAILURE() << "the text is not drawn";
            return letter;
        }
        const int middleX = (letter.left + letter.right) / 2;
        const int middleY = (letter.bottom + letter.top) / 2;
        EXPECT_GT(letter.right - letter.left, 10) << "the letter is too small to have a hole";
        EXPECT_EQ(shown.at(middleX, middleY), behind.at(middleX, middleY)) << "the hole of the O is filled";
        EXPECT_FALSE(shown.at(letter.left + 1, middleY) == behind.at(letter.left + 1, middleY))
            << "the left side of the O is missing";
        return letter;
    }

    std::string log;
    SceneFrame shown;
    SceneFrame behind;
    GLenum glError = GL_NO_ERROR;
};

// The "O" of DejaVu Sans, as a fraction of the font's line (ascent to descent), which a
// text draws 0.5 x its size of 90 units high, times its scale.
double letterOHeightInLines() {
    std::ifstream in(SOURCE + "/examples/DejaVuSans.ttf", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, reinterpret_cast<const unsigned char *>(bytes.data()), 0)) {
        return 0.0;
    }
    int ascent = 0, descent = 0, gap = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    stbtt_GetCodepointBox(&info, 'O', &x0, &y0, &x1, &y1);
    return static_cast<double>(y1 - y0) / (ascent - descent);
}

// The picture, 2 units high, left of the view's centre; the text's line 1.8 units high
// (0.5 x its size of 90 x 0.04) right of it.
TEST_F(Player3dPictureTextTest, ThreeDimensionalPictureAndTextShowWhatLiesBehindTheirTransparentParts) {
    playBothFrames(demo("3d", "'position': [{'x': -1.5, 'y': 0, 'z': 0}], 'scale': [{'uniform2d': 2}]",
                        "'position': [{'x': 1.5, 'y': 0, 'z': 0}], 'scale': [{'uniform2d': 0.04}]"));
    expectCleanRun();

    // The cube's textured face is behind both.
    const Rgba cubeCorner = behind.at(WIDTH / 4, HEIGHT - 20);
    EXPECT_TRUE(cubeCorner.r > cubeCorner.b + 30 || cubeCorner.b > cubeCorner.r + 30) << cubeCorner;

    // Where the picture's square projects: 2 x 2 units around (-1.5, 0, 0), through the
    // camera's lens from where the demo puts it, so that a camera placed elsewhere shows.
    const glm::mat4 viewProjection =
        shown.projection * glm::lookAt(glm::vec3(0, 0, 6), glm::vec3(0), glm::vec3(0, 1, 0));
    auto project = [&](float x, float y) {
        return glm::ivec2(projectToPixels(viewProjection, glm::vec3(x, y, 0.0f), WIDTH, HEIGHT));
    };
    const glm::ivec2 lowerLeft = project(-2.5f, -1.0f);
    const glm::ivec2 upperRight = project(-0.5f, 1.0f);
    ASSERT_GT(upperRight.x - lowerLeft.x, 40);
    const Box picture = changedBox(shown, behind, 0, WIDTH / 2);
    ASSERT_FALSE(picture.empty()) << "the picture is not drawn";
    EXPECT_GE(picture.left, lowerLeft.x - 1);
    EXPECT_LE(picture.right, upperRight.x + 1);
    // The picture's corners are transparent: the cube shows through them exactly.
    const int inset = 3;
    for (const glm::ivec2 &corner :
         {glm::ivec2(lowerLeft.x + inset, lowerLeft.y + inset), glm::ivec2(upperRight.x - inset, lowerLeft.y + inset),
          glm::ivec2(lowerLeft.x + inset, upperRight.y - inset),
          glm::ivec2(upperRight.x - inset, upperRight.y - inset)}) {
        EXPECT_EQ(shown.at(corner.x, corner.y), behind.at(corner.x, corner.y)) << corner.x << ", " << corner.y;
    }
    // Its middle, the orange triangle, covers the cube: orange over whatever was there.
    const Rgba middle = shown.at((lowerLeft.x + upperRight.x) / 2, (lowerLeft.y + upperRight.y) / 2);
    EXPECT_GT(middle.r, middle.b + 60) << middle;
    EXPECT_EQ(middle.a, 255);

    // In the scene's units: the picture's own 1 unit high square and the text's line of
    // 45 units, both times their scale, seen from 6 units away.
    const Box letter = expectTheLetterHasItsHole();
    const double pixelsPerUnit = (upperRight.y - lowerLeft.y) / 2.0;
    const double oHeight = letterOHeightInLines();
    ASSERT_GT(oHeight, 0.5);
    EXPECT_NEAR(letter.top - letter.bottom + 1, oHeight * 45.0 * 0.04 * pixelsPerUnit, 2.0);
    // Centred on its position.
    EXPECT_NEAR((letter.left + letter.right + 1) / 2.0, project(1.5f, 0.0f).x, 2.0);

    // The white letter faces the camera and the light: lit by more than the light's
    // ambient part (70, 70, 80) alone, which is all a surface without a normal gets.
    const Rgba stroke = shown.at(letter.left + 2, (letter.bottom + letter.top) / 2);
    EXPECT_GT(stroke.r, 70 + 80) << stroke;
    EXPECT_GT(stroke.b, 80 + 80) << stroke;
}

// The 2D paths: the picture's texels and the text's colour come through unlit, with
// the light on.
TEST_F(Player3dPictureTextTest, TwoDimensionalPictureAndTextReadBackUnlitWithALightOn) {
    playBothFrames(demo("2d", "'position': [{'x': 80, 'y': 90}], 'scale': [{'uniform2d': 0.5}]",
                        "'position': [{'x': 240, 'y': 90}], 'scale': [{'uniform2d': 1.5}]"));
    expectCleanRun();

    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char *texels = stbi_load((SOURCE + "/examples/first-demo/logo.png").c_str(), &width, &height, &channels, 4);
    ASSERT_NE(texels, nullptr);
    ASSERT_EQ(width, 256);
    // The picture, 128 x 128 around (80, 90): its middle is the triangle's colour,
    // exactly, and its corners are transparent.
    const unsigned char *triangle = texels + (128 * 256 + 128) * 4;
    const Rgba middle = shown.at(80, 90);
    EXPECT_EQ(middle, (Rgba{triangle[0], triangle[1], triangle[2], 255}));
    EXPECT_EQ(triangle[3], 255);
    EXPECT_EQ(texels[3], 0) << "the picture's corner is transparent";
    stbi_image_free(texels);
    for (const glm::ivec2 &corner : {glm::ivec2(18, 28), glm::ivec2(141, 28), glm::ivec2(18, 151),
                                     glm::ivec2(141, 151)}) {
        EXPECT_EQ(shown.at(corner.x, corner.y), behind.at(corner.x, corner.y)) << corner.x << ", " << corner.y;
    }

    // The text: its line 45 canvas units high times its scale, centred on its position,
    // and white, the drawing colour of a definition without "color".
    const Box letter = expectTheLetterHasItsHole();
    EXPECT_NEAR(letter.top - letter.bottom + 1, letterOHeightInLines() * 45.0 * 1.5, 2.0);
    EXPECT_NEAR((letter.left + letter.right + 1) / 2.0, 240.0, 2.0);
    const Rgba stroke = shown.at(letter.left + 2, (letter.bottom + letter.top) / 2);
    EXPECT_EQ(stroke, (Rgba{255, 255, 255, 255}));
}

}  // namespace
