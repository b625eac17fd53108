// Fonts and text on real OpenGL with the engine's default program: a glyph's box on
// the canvas, the text colour, 3D text, reloads and their single atlas, font files
// that are refused, and texts that are hard to draw.
#include "graphics/ShaderTestSupport.h"

#include "graphics/FontFontStash.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/Text.h"
#include "math/TransformationMatrixGlm.h"
#include "support/TestSupport.h"

#include <glm/gtc/type_ptr.hpp>
#include <stb_truetype.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The system copy of the font, copied into the test directory as font.ttf by SetUp.
const char *const DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads the whole file as bytes; a path that cannot be opened gives an empty string.
std::string readBinary(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pixels brighter than half in red, as a box in window pixels.
struct Box {
    // Starts at the extremes so the first pixel found sets all four edges; while count is 0 the
    // edges mean nothing.
    int left = INT_MAX;
    int bottom = INT_MAX;
    int right = INT_MIN;
    int top = INT_MIN;
    int count = 0;

    bool empty() const { return count == 0; }
    // Right and top are inclusive pixel indices, hence the +1: pixels 10 to 13 span from edge 10
    // to edge 14, with centre 12.
    double centreX() const { return (left + right + 1) / 2.0; }
    double centreY() const { return (bottom + top + 1) / 2.0; }
    // Inclusive as well: pixels 10 to 13 give a height of 4.
    int height() const { return top - bottom + 1; }
};

// The 1920 x 1080 canvas shown in a 960 x 540 window: two canvas units a pixel.
class TextTest : public ShaderTest {
protected:
    static constexpr int WIDTH = 960;
    static constexpr int HEIGHT = 540;
    static constexpr double UNITS_PER_PIXEL = 2.0;

    TextTest() : ShaderTest(WIDTH, HEIGHT) {}

    void SetUp() override {
        ShaderTest::SetUp();
        // A fatal failure in the base setup leaves no context worth configuring.
        if (HasFatalFailure()) {
            return;
        }
        // With this canvas and the 960 by 540 window, one window pixel is two canvas units, the
        // UNITS_PER_PIXEL the expectations divide by.
        DemoSettings::getInstance().graphics.setCanvasDimensions(1920, 1080);
        ASSERT_TRUE(loadDefaultShaders());
        ASSERT_NE(linkProgram("Default", {shader("_embedded/default.vs"), shader("_embedded/default.fs")}), nullptr);
        glEnable(GL_BLEND);
        // Blending lets the alpha at a glyph's edges mix into the black background.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        writeFile("font.ttf", readBinary(DEJAVU_SANS));
        // readBinary gives an empty string when the system font is absent, so this size check
        // fails with a hint rather than later tests failing obscurely.
        ASSERT_GT(readBinary("font.ttf").size(), 100000U) << "fonts-dejavu-core is needed";
    }

    void TearDown() override {
        // Fonts are dropped before the base teardown, so each test loads its own font objects
        // again.
        MemoryManager<Font>::getInstance().clear();
        ShaderTest::TearDown();
    }

    static FontFontStash *font(const std::string &name) {
        // getResource is called with false, and dynamic_cast gives null for a font that is not a
        // FontFontStash.
        return dynamic_cast<FontFontStash *>(MemoryManager<Font>::getInstance().getResource(name, false));
    }

    // Clears to black, draws the text and returns the box of what it drew.
    Box draw(Text &text) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
        // The push and pop keep whatever transform the text applies from reaching the next draw.
        matrix.push();
        text.draw();
        matrix.pop();
        // Waits for drawing to end before the pixels are read back.
        glFinish();
        std::vector<uint8_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        Box box;
        for (int y = 0; y < HEIGHT; y++) {
            for (int x = 0; x < WIDTH; x++) {
                // Tests the red byte against half brightness; glReadPixels puts row 0 at the
                // bottom, so bottom and top are counted upward.
                if (pixels[(static_cast<size_t>(y) * WIDTH + x) * 4] > 127) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.bottom = std::min(box.bottom, y);
                    box.top = std::max(box.top, y);
                    box.count++;
                }
            }
        }
        return box;
    }

    Text centred(const std::string &string, Font *textFont) {
        Text text(string);
        text.setFont(textFont);
        // The middle of the 1920 by 1080 canvas.
        text.setPosition(960, 540, 0);
        return text;
    }
};

TEST_F(TextTest, CapitalAIsCentredOnTheCanvasAtTheFontsHeightInTheTextColour) {
    FontFontStash *dejavu = font("font.ttf");
    ASSERT_NE(dejavu, nullptr);
    ASSERT_TRUE(dejavu->load(false));
    Text text = centred("A", dejavu);
    text.setColor(1, 0, 0, 1);
    const Box box = draw(text);
    ASSERT_FALSE(box.empty());

    // Where the font puts "A": its line (ascent to descent) is half the font size, 45
    // canvas units, and that line is centred on the position.
    stbtt_fontinfo info;
    const std::string bytes = readBinary(DEJAVU_SANS);
    ASSERT_TRUE(stbtt_InitFont(&info, reinterpret_cast<const unsigned char *>(bytes.data()), 0));
    int ascent = 0, descent = 0, gap = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0, advance = 0, bearing = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    stbtt_GetCodepointBox(&info, 'A', &x0, &y0, &x1, &y1);
    stbtt_GetCodepointHMetrics(&info, 'A', &advance, &bearing);
    // Canvas units per font unit: the line from ascent to descent (descent is negative) is mapped
    // to 45 units.
    const double unitsPerFontUnit = 45.0 / (ascent - descent);
    const double expectedHeight = (y1 - y0) * unitsPerFontUnit / UNITS_PER_PIXEL;
    // The line's centre sits on y 540, so the glyph's centre is offset by the distance from its
    // box's centre to the middle of ascent and descent, then converted to pixels.
    const double expectedCentreY =
        (540 + ((y0 + y1) / 2.0 - (ascent + descent) / 2.0) * unitsPerFontUnit) / UNITS_PER_PIXEL;
    // Horizontally the advance is centred on x 960, so the box's centre is offset by its distance
    // from half the advance.
    const double expectedCentreX = (960 + ((x0 + x1) / 2.0 - advance / 2.0) * unitsPerFontUnit) / UNITS_PER_PIXEL;
    // Pins the expected size, so a changed font shows up here rather than as a mismatch in the
    // checks below.
    EXPECT_NEAR(expectedHeight, 14.1, 0.5) << "DejaVu Sans changed its metrics";
    EXPECT_NEAR(box.height(), expectedHeight, 1.5);
    EXPECT_NEAR(box.centreY(), expectedCentreY, 1.0);
    EXPECT_NEAR(box.centreX(), expectedCentreX, 1.0);
    EXPECT_NEAR(box.centreX(), WIDTH / 2.0, 1.0);

    // The glyph is white in the atlas: the colour is the text's alone.
    const Rgba inside = readPixel(static_cast<int>(box.centreX()), box.bottom + 1);
    EXPECT_EQ(inside.g, 0);
    EXPECT_EQ(inside.b, 0);
}

TEST_F(TextTest, ScaleRotationAndThreeDimensionsMoveTheGlyphs) {
    FontFontStash *dejavu = font("font.ttf");
    ASSERT_TRUE(dejavu->load(false));
    Text text = centred("IIII", dejavu);
    const Box upright = draw(text);
    ASSERT_FALSE(upright.empty());

    text.setScale(2, 2, 1);
    const Box doubled = draw(text);
    // Doubling the scale in x and y must double the drawn height, within 2 pixels.
    EXPECT_NEAR(doubled.height(), 2 * upright.height(), 2);

    // A quarter turn about Z lays the row of strokes upright.
    text.setScale(1, 1, 1);
    text.setRotation(0, 0, 90);
    const Box turned = draw(text);
    // After a quarter turn the box's width and height swap places.
    EXPECT_NEAR(turned.top - turned.bottom, upright.right - upright.left, 2);
    EXPECT_NEAR(turned.right - turned.left, upright.top - upright.bottom, 2);

    // In the scene, at the origin the default camera looks at.
    text.setRotation(0, 0, 0);
    text.setPosition(0, 0, 0);
    // Turns off the 2D canvas projection, so the text is drawn in the 3D scene at the origin.
    text.setPerspective2d(false);
    // Rasterised large and shrunk, as a demo would for crisp scene text.
    text.setFontSize(20);
    // Scaled down 20 times, so a font size of 20 comes to 1 in scene units.
    text.setScale(0.05, 0.05, 1);
    const Box scene = draw(text);
    ASSERT_FALSE(scene.empty());
    EXPECT_NEAR(scene.centreX(), WIDTH / 2.0, 2);
}

TEST_F(TextTest, ReloadsBuildANewAtlasAndKeepOnlyOne) {
    FontFontStash *dejavu = font("font.ttf");
    ASSERT_TRUE(dejavu->load(false));
    // Each load replaces the atlas, so the texture name is read after each of the three loads.
    const GLuint first = dejavu->getContext()->getTexture();
    ASSERT_TRUE(dejavu->load(false));
    const GLuint second = dejavu->getContext()->getTexture();
    ASSERT_TRUE(dejavu->load(false));
    const GLuint third = dejavu->getContext()->getTexture();

    // Each new atlas is made while the old one still exists, so the names differ; a
    // name freed earlier may come back for a later atlas.
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    // The second atlas must have been deleted by the third load.
    EXPECT_FALSE(glIsTexture(second));
    // The first name is either deleted or has been reused for the third atlas.
    EXPECT_TRUE(first == third || !glIsTexture(first));
    EXPECT_TRUE(glIsTexture(third));
    EXPECT_TRUE(dejavu->isLoaded());
    Text text = centred("A", dejavu);
    EXPECT_FALSE(draw(text).empty());
}

TEST_F(TextTest, AFontFileThatFailsToReloadKeepsDrawing) {
    FontFontStash *dejavu = font("font.ttf");
    ASSERT_TRUE(dejavu->load(false));
    FontAtlas *context = dejavu->getContext();
    const int32_t fontId = dejavu->getFontId();
    Text text = centred("A", dejavu);
    const Box before = draw(text);

    const std::string bytes = readBinary(DEJAVU_SANS);
    // The file is replaced by its first half, so the next load must fail.
    writeFile("font.ttf", bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(dejavu->load(false));
    EXPECT_EQ(dejavu->getContext(), context);
    EXPECT_EQ(dejavu->getFontId(), fontId);
    EXPECT_TRUE(dejavu->isLoaded());
    const Box after = draw(text);
    // The same pixel count shows the text still draws from the atlas made before the failed
    // reload.
    EXPECT_EQ(after.count, before.count);
}

TEST_F(TextTest, FontFilesThatAreNotUsableAreRefused) {
    const std::string bytes = readBinary(DEJAVU_SANS);
    std::string badOffsets = bytes;
    // The first table record claims to reach far past the end of the file.
    std::memset(&badOffsets[12 + 8], 0x7f, 4);
    const struct {
        const char *name;
        std::string content;
        const char *message;
    } cases[] = {
        {"text.ttf", "This is not a font at all, only some text.", "Not a usable TrueType font. file:'"},
        {"empty.ttf", "", "Could not load file. file:'"},
        {"header.ttf", bytes.substr(0, 11), "Not a usable TrueType font. file:'"},
        {"tables.ttf", bytes.substr(0, 200), "Not a usable TrueType font. file:'"},
        {"half.ttf", bytes.substr(0, bytes.size() / 2), "Not a usable TrueType font. file:'"},
        {"offsets.ttf", badOffsets, "Not a usable TrueType font. file:'"},
        {"font.otf", bytes, "File type not supported. file:'"},
    };
    for (const auto &c : cases) {
        writeFile(c.name, c.content);
        std::unique_ptr<FontFontStash> bad(FontFontStash::newInstance(c.name));
        std::string log = captureStandardOutput([&] { EXPECT_FALSE(bad->load(false)) << c.name; });
        EXPECT_NE(log.find(c.message), std::string::npos) << c.name << log;
        EXPECT_FALSE(bad->isLoaded()) << c.name;
        // A font that failed to load must refuse to draw and log -1 as its internal id.
        log = captureStandardOutput([&] { bad->drawText(0, 0, 0, 20, "A"); });
        EXPECT_NE(log.find("Font has not been initialized! font:"), std::string::npos) << c.name << log;
        EXPECT_NE(log.find("fontInternalId:-1"), std::string::npos) << c.name << log;
    }

    // A directory passes the extension check, so the refusal has to come from the check that the
    // path is a file.
    std::filesystem::create_directory("folder.ttf");
    std::unique_ptr<FontFontStash> folder(FontFontStash::newInstance("folder.ttf"));
    const std::string log = captureStandardOutput([&] { EXPECT_FALSE(folder->load(false)); });
    EXPECT_NE(log.find("Not a file. file:'"), std::string::npos) << log;
}

TEST_F(TextTest, TtfInAnyLetterCaseIsTheOnlySupportedExtension) {
    const struct {
        const char *name;
        bool supported;
    } cases[] = {{"a.ttf", true},  {"b.TTF", true},   {"c.Ttf", true},    {"d.otf", false},
                 {"e.ttf.bak", false}, {"ttf", false}, {"f.woff", false}};
    for (const auto &c : cases) {
        std::unique_ptr<FontFontStash> f(FontFontStash::newInstance(c.name));
        EXPECT_EQ(f->isSupported(), c.supported) << c.name;
    }
}

TEST_F(TextTest, HardTextsDrawWhatTheyCan) {
    FontFontStash *dejavu = font("font.ttf");
    ASSERT_TRUE(dejavu->load(false));
    const struct {
        const char *name;
        std::string string;
    } cases[] = {
        {"invalid UTF-8", "A\xff\xc3(\xe2\x82"},
        {"glyph missing from the font", "\xee\x80\x80"},  // U+E000, private use
        {"100,000 characters", std::string(100000, 'W')},
        {"accents", "\xc3\x89t\xc3\xa9"},
    };
    for (const auto &c : cases) {
        Text text = centred(c.string, dejavu);
        const std::string log = captureStandardOutput([&] { EXPECT_FALSE(draw(text).empty()) << c.name; });
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
        EXPECT_EQ(log.find("WARNING"), std::string::npos) << c.name << log;
    }
}

TEST_F(TextTest, TextWithoutAFontWarnsAndLeavesTheMatrices) {
    Text text("A");
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    matrix.perspective2d(10, 10);
    // The whole MVP is kept, so the draw must leave it as it was even though it fails.
    const std::vector<float> before(matrix.getMvp(), matrix.getMvp() + 16);
    const std::string log = captureStandardOutput([&] { text.draw(); });
    EXPECT_NE(log.find("Could not initialize font!"), std::string::npos) << log;
    EXPECT_EQ(std::vector<float>(matrix.getMvp(), matrix.getMvp() + 16), before);
}

}  // namespace
