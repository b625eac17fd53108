// The glyph atlas: UTF-8 decoding, the glyph cache by code point and size, an atlas
// that fills up, the drawing-state stack, and the error reports fonts log.
#include "support/GlTestFixture.h"
#include "support/TestSupport.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/FontFontStash.h"
#include "graphics/font/FontAtlas.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Reads a font file from the system font directory. If the file is missing the vector is empty,
// and addFont refuses empty bytes, so every test that adds this font fails.
FontBytes dejavuSans() {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return std::make_shared<const std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
}

// decodeUtf8 advances position itself. This loop ends only if each call moves it forward by at
// least one byte.
std::vector<uint32_t> decodeAll(const std::string &text) {
    std::vector<uint32_t> codePoints;
    for (size_t position = 0; position < text.size();) {
        codePoints.push_back(decodeUtf8(text, position));
    }
    return codePoints;
}

TEST(FontAtlasUtf8Test, MalformedSequencesBecomeReplacementCharacters) {
    // U+FFFD is the Unicode replacement character.
    const uint32_t R = 0xFFFD;
    // In these cases each malformed sequence becomes one replacement character. An ASCII byte
    // after a cut-short sequence is still decoded as 'A', and two unused lead bytes give two
    // replacements.
    const struct {
        const char *name;
        std::string text;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"ASCII", "Az", {'A', 'z'}},
        {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", {0xE9, 0x20AC, 0x1F600}},
        {"stray continuation", "\x80" "A", {R, 'A'}},
        {"cut short by ASCII", "\xe2\x82" "A", {R, 'A'}},
        {"cut short by the end", "A\xf0\x9f", {'A', R}},
        {"overlong", "\xc0\xaf", {R}},
        {"surrogate", "\xed\xa0\x80", {R}},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", {R}},
        {"unused lead bytes", "\xfe\xff", {R, R}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(decodeAll(c.text), c.expected) << c.name;
    }
}

class FontAtlasTest : public GlTestFixture {
protected:
    // Message boxes are turned off so reported errors only reach the log, at trace level.
    void SetUp() override {
        GlTestFixture::SetUp();
        LoggerSettings::getInstance().showMessageBox = false;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
    }

    // Builds a size x size atlas whose errors are appended to errors through recordError, with
    // this fixture as the user pointer. The first font added gets number 0 and is then selected.
    std::unique_ptr<FontAtlas> atlasWithFont(int size) {
        std::unique_ptr<FontAtlas> atlas = FontAtlas::create(size, size, true);
        EXPECT_NE(atlas, nullptr);
        if (atlas) {
            atlas->setErrorCallback(&FontAtlasTest::recordError, this);
            EXPECT_EQ(atlas->addFont("DejaVuSans", dejavuSans()), 0);
            atlas->setFont(0);
        }
        return atlas;
    }

    // The function is static so it can be passed as a plain function pointer; user is the fixture
    // passed in atlasWithFont.
    static void recordError(void *user, int error, int value) {
        static_cast<FontAtlasTest *>(user)->errors.push_back({error, value});
    }

    std::vector<std::pair<int, int>> errors;
};

TEST_F(FontAtlasTest, GlyphsAreCachedByCodePointAndSize) {
    std::unique_ptr<FontAtlas> atlas = atlasWithFont(512);
    ASSERT_NE(atlas, nullptr);
    // At size 20, "ABBA" caches A and B once each and "BA" adds nothing. A at size 30 is a new
    // entry, so the cache key includes the size.
    atlas->setSize(20);
    atlas->drawText(0, 0, "ABBA");
    EXPECT_EQ(atlas->getCachedGlyphCount(), 2U);
    atlas->drawText(0, 0, "BA");
    EXPECT_EQ(atlas->getCachedGlyphCount(), 2U);
    atlas->setSize(30);
    atlas->drawText(0, 0, "A");
    EXPECT_EQ(atlas->getCachedGlyphCount(), 3U);
    // A code point the font lacks is cached as the font's missing-glyph shape.
    atlas->drawText(0, 0, "\xee\x80\x80");
    EXPECT_EQ(atlas->getCachedGlyphCount(), 4U);
    EXPECT_TRUE(errors.empty());

    // Centre alignment moves the pen back by half the text's advance.
    atlas->setAlign(FONT_ALIGN_CENTER | FONT_ALIGN_MIDDLE);
    // drawText returns where the pen ends. It starts at 100 - width / 2 and advances by width, so
    // it ends at 100 + width / 2.
    const float width = atlas->measureText("AB");
    EXPECT_GT(width, 0.0f);
    EXPECT_FLOAT_EQ(atlas->drawText(100, 0, "AB"), 100 + width / 2);
}

TEST_F(FontAtlasTest, AFullAtlasIsReportedAndStartsAgain) {
    // A 64 x 64 atlas cannot hold eight glyphs at size 40, so the first error reported is
    // FONT_ATLAS_FULL.
    std::unique_ptr<FontAtlas> atlas = atlasWithFont(64);
    ASSERT_NE(atlas, nullptr);
    atlas->setSize(40);
    atlas->drawText(0, 0, "ABCDEFGH");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().first, FONT_ATLAS_FULL);
    // The atlas held what fit after its last reset; drawing went on.
    EXPECT_GE(atlas->getCachedGlyphCount(), 1U);
    EXPECT_LE(atlas->getCachedGlyphCount(), 8U);

    // A glyph larger than the whole atlas is reported and skipped; what the atlas
    // holds stays.
    errors.clear();
    // The count grows by exactly one, so the oversized glyph did not reset the atlas or drop the
    // earlier entries.
    const size_t cached = atlas->getCachedGlyphCount();
    atlas->setSize(400);
    atlas->drawText(0, 0, "W");
    EXPECT_EQ(errors.size(), 1U);
    EXPECT_EQ(atlas->getCachedGlyphCount(), cached + 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FontAtlasTest, StateStackReportsOverflowAndUnderflow) {
    std::unique_ptr<FontAtlas> atlas = atlasWithFont(64);
    ASSERT_NE(atlas, nullptr);
    // One pop on the starting state underflows. MAX_STATES pushes then overflow exactly once,
    // which shows the starting state takes one of the MAX_STATES slots.
    atlas->popState();
    for (int i = 0; i < FontAtlas::MAX_STATES; i++) {
        atlas->pushState();
    }
    const std::vector<std::pair<int, int>> expected = {{FONT_ATLAS_STATES_UNDERFLOW, 0},
                                                       {FONT_ATLAS_STATES_OVERFLOW, 0}};
    EXPECT_EQ(errors, expected);
}

TEST_F(FontAtlasTest, BytesThatAreNoFontGetNoNumber) {
    // Null, empty and truncated bytes each get -1 and use up no number, so the whole font still
    // gets 0. A zero width makes create return nullptr.
    std::unique_ptr<FontAtlas> atlas = FontAtlas::create(64, 64, true);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->addFont("none", nullptr), -1);
    EXPECT_EQ(atlas->addFont("empty", std::make_shared<const std::vector<unsigned char>>()), -1);
    FontBytes bytes = dejavuSans();
    auto truncated = std::make_shared<const std::vector<unsigned char>>(bytes->begin(), bytes->begin() + 4096);
    EXPECT_EQ(atlas->addFont("truncated", truncated), -1);
    EXPECT_EQ(atlas->addFont("whole", bytes), 0);
    EXPECT_EQ(FontAtlas::create(0, 64, true), nullptr);
}

TEST(FontErrorTest, EachErrorIsLoggedWithTheFontsPath) {
    // fontStashHandleError maps each known code to its own message and name, and any other code to
    // a generic message. Each is logged as a warning with the value and the font's path, and a
    // null font gives an empty path.
    LoggerSettings::getInstance().showMessageBox = false;
    std::unique_ptr<FontFontStash> font(FontFontStash::newInstance("fonts/title.ttf"));
    const struct {
        int error;
        const char *message;
    } cases[] = {
        {1, "Font atlas full. error:FONS_ATLAS_FULL(1), value:7, path:'"},
        {2, "Font scratch full. error:FONS_SCRATCH_FULL(2), value:7, path:'"},
        {3, "Font states overflow. error:FONS_STATES_OVERFLOW(3), value:7, path:'"},
        {4, "Font states underflow. error:FONS_STATES_UNDERFLOW(4), value:7, path:'"},
        {9, "Unknown font error. error:9, value:7, path:'"},
    };
    for (const auto &c : cases) {
        const std::string log = captureStandardOutput([&] { fontStashHandleError(font.get(), c.error, 7); });
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_NE(log.find("title.ttf'"), std::string::npos) << log;
        EXPECT_NE(log.find("WARNING"), std::string::npos) << log;
    }
    const std::string log = captureStandardOutput([&] { fontStashHandleError(nullptr, 1, 0); });
    EXPECT_NE(log.find("path:''"), std::string::npos) << log;
}

}  // namespace
