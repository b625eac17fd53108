// The text functions in the real player's heap on real GL: the shared text object's
// state as the setters leave it, fonts found, loaded and refused by name, and text
// drawn from script into the player's output.
#include "support/PlayerTestSupport.h"

#include "graphics/FontFontStash.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/Text.h"
#include "io/MemoryManager.h"
#include "script/bindings/ScriptBindingState.h"

#include <chrono>
#include <filesystem>

namespace {

size_t countOccurrences(const std::string &text, const std::string &part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        count++;
    }
    return count;
}

class ScriptTextFunctionsTest : public PlayerTest {
protected:
    void startWithFont(const TinyProject &project = TinyProject()) {
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   scratch->path() + "/font.ttf");
        writeTextFile(scratch->path() + "/bad.ttf", "not a font");
        startPlayer(project);
    }

    static Text &text() {
        // The first text function that uses it makes it, as this does.
        std::shared_ptr<Text> &shared = ScriptBindingState::getInstance().scriptText;
        if (!shared) {
            shared = std::make_shared<Text>("");
        }
        return *shared;
    }
};

TEST_F(ScriptTextFunctionsTest, SettersShapeTheSharedText) {
    startPlayer();
    EXPECT_EQ(scriptValue("setTextColor(255, 128, 0, 255)"), "undefined");
    for (const Color &color : {text().getColor(), GraphicsOpenGl::getInstance().getColor()}) {
        EXPECT_DOUBLE_EQ(color.r, 1.0);
        EXPECT_DOUBLE_EQ(color.g, 128.0 / 255.0);
        EXPECT_DOUBLE_EQ(color.b, 0.0);
        EXPECT_DOUBLE_EQ(color.a, 1.0);
    }

    scriptValue("setTextPosition(1, 2, 3); setTextRotation(4, 5, 6); setTextSize(7, 8, 9)");
    scriptValue("setDrawTextString('h\\u00e9llo')");
    const auto state = [] {
        const Text &t = text();
        return std::vector<double>{t.getPosition().x, t.getPosition().y, t.getPosition().z,
                                   t.getRotation().x, t.getRotation().y, t.getRotation().z,
                                   t.getScale().x,    t.getScale().y,    t.getScale().z,
                                   t.getFontSize(),   t.isPerspective2d() ? 1.0 : 0.0};
    };
    const std::vector<double> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 90, 1};
    EXPECT_EQ(state(), expected);
    EXPECT_EQ(text().getText(), "h\xc3\xa9llo");

    // These three are kept for old scripts and change nothing; neither does a string
    // that is not one.
    scriptValue("setTextPivot(10, 10, 10); setTextDefaults(); setTextCenterAlignment(2); setDrawTextString(42)");
    EXPECT_EQ(state(), expected);
    EXPECT_EQ(text().getText(), "h\xc3\xa9llo");

    const struct {
        const char *mode;
        bool twoDimensional;
    } modes[] = {{"2", false}, {"true", true}, {"1", false}, {"0", true}, {"'3'", true}};
    for (const auto &m : modes) {
        scriptValue(std::string("setTextPerspective3d(") + m.mode + ")");
        EXPECT_EQ(text().isPerspective2d(), m.twoDimensional) << m.mode;
    }
}

TEST_F(ScriptTextFunctionsTest, FontsAreFoundByNameAndAFailedOneDrawsNothing) {
    startWithFont();
    std::string log = captureStandardOutput([] { scriptValue("setTextFont('missing.ttf')"); });
    EXPECT_NE(log.find("duk_setTextFont"), std::string::npos) << log;
    EXPECT_NE(log.find("Font not found! 'missing.ttf'"), std::string::npos) << log;
    EXPECT_EQ(text().getFont(), nullptr);
    log = captureStandardOutput([] { scriptValue("drawText()"); });
    EXPECT_NE(log.find("Could not initialize font!"), std::string::npos) << log;

    // With nothing better, a font that failed to load is taken and warns as it draws.
    log = captureStandardOutput([] { scriptValue("setTextFont('bad.ttf')"); });
    EXPECT_NE(log.find("Could not load font 'bad.ttf'"), std::string::npos) << log;
    Font *bad = text().getFont();
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->isLoaded());

    scriptValue("setTextFont('font.ttf')");
    Font *dejavu = text().getFont();
    ASSERT_NE(dejavu, nullptr);
    EXPECT_NE(dejavu, bad);
    EXPECT_TRUE(dejavu->isLoaded());

    // A name without a font file keeps the font there is.
    for (const char *name : {"'missing.ttf'", "42"}) {
        log = captureStandardOutput([&] { scriptValue(std::string("setTextFont(") + name + ")"); });
        EXPECT_NE(log.find("ERROR"), std::string::npos) << name << "\n" << log;
        EXPECT_EQ(text().getFont(), dejavu) << name;
    }
    // A font that failed to load is the text's font all the same (reported already, it
    // is not read again while its file stays as it is): its text is not drawn in the
    // font of the text before it, and drawing says why.
    log = captureStandardOutput([] { scriptValue("setTextFont('bad.ttf')"); });
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
    EXPECT_EQ(text().getFont(), bad);
    log = captureStandardOutput([] { scriptValue("setDrawTextString('x'); drawText()"); });
    EXPECT_NE(log.find("WARNING:\nFont has not been initialized! font:"), std::string::npos) << log;
    EXPECT_NE(log.find(", fontInternalId:-1"), std::string::npos) << log;
}

// Scripts set their font every frame: a font file of a type that is refused (or that
// fails to load) is reported once, until the file changes.
TEST_F(ScriptTextFunctionsTest, AFontThatCannotLoadIsReportedOnceUntilItsFileChanges) {
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", scratch->path() + "/font.otf");
    startPlayer();
    const std::string frame = "setTextFont('font.otf'); setDrawTextString('x'); drawText();";
    std::string log = captureStandardOutput([&] {
        for (int i = 0; i < 4; i++) {
            scriptValue(frame);
        }
    });
    EXPECT_EQ(countOccurrences(log, "File type not supported. file:'"), 1u) << log;
    EXPECT_EQ(countOccurrences(log, "Could not load font 'font.otf'"), 1u) << log;
    EXPECT_EQ(countOccurrences(log, "Font has not been initialized!"), 1u) << log;

    const std::filesystem::path path = scratch->path() + "/font.otf";
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    log = captureStandardOutput([&] {
        for (int i = 0; i < 3; i++) {
            scriptValue(frame);
        }
    });
    EXPECT_EQ(countOccurrences(log, "File type not supported. file:'"), 1u) << log;
    EXPECT_EQ(countOccurrences(log, "Could not load font 'font.otf'"), 1u) << log;
}

TEST_F(ScriptTextFunctionsTest, ScriptTextIsDrawnIntoTheOutput) {
    startWithFont();
    // A full block (U+2588) fills its line, 45 units at the default size, centred on
    // the small project's 64 x 36 canvas: the centre of the output is the text colour.
    EXPECT_EQ(scriptValue("setTextFont('font.ttf'); setDrawTextString('\\u2588');"
                          "setTextPosition(32, 18, 0); setTextColor(0, 255, 0, 255)"),
              "undefined");
    player().setDrawCallback([] { scriptValue("drawText()"); });
    player().mainScreenDraw();
    Fbo *fbo = MemoryManager<Fbo>::getInstance().getResource("mainOutputFbo", false);
    ASSERT_NE(fbo, nullptr);
    const int width = static_cast<int>(fbo->getWidth());
    const int height = static_cast<int>(fbo->getHeight());
    const Rgba centre = outputPixel(width / 2, height / 2);
    EXPECT_LT(centre.r, 32);
    EXPECT_GT(centre.g, 200);
    const Rgba corner = outputPixel(1, 1);
    EXPECT_LT(corner.g, 32);
}

}  // namespace
