// Tool mode with a shader that is broken when the demo starts: once its file is fixed
// and saved, the program loads and the demo draws with it, with the GLSL validator on
// (the default) or off. A shader file that is missing is reported once and the demo
// plays on, driven by an editor, until the file is written.
#include "support/PlayerTestSupport.h"
#include "support/SyncEditorPeer.h"

#include "io/FileRefreshManager.h"
#include "sync/SyncClient.h"
#include "sync/SyncRocket.h"
#include "time/SystemTime.h"

#include <sys/stat.h>

#include <cstdio>
#include <functional>

namespace {

// The background of the README's first demo, drawn by the script library's loader.
const char *const DEMO = R"(
Demo.prototype.init = function() {
    this.loader.setScene("main", {"useFbo": false});
    this.loader.addAnimation([
        {"layer": 1, "start": 0, "duration": 1000, "image": "_embedded/defaultWhite.png",
         "shader": {"name": ["_embedded/default.vs", "background.fs"], "programName": "background"}}
    ]);
};
)";

std::string background(const char *colour, const char *extra = "") {
    return std::string("void mainImage(out vec4 fragColor, in vec2 fragCoord)\n{\n    fragColor = vec4(") + colour +
           ", 1.0)" + extra + ";\n}\n";
}

class ToolModeShaderTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        GuiSettings &gui = GuiSettings::getInstance();
        gui.tool = true;
        gui.fileRefreshThreadSleep = 5;
        gui.fileModifyGracePeriod = 5;
        gui.largeFileModifyGracePeriod = 10;
        LoggerSettings::getInstance().showMessageBox = false;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_INFO;
    }

    // Plays frames until `done`; false when that takes longer than any machine needs.
    static bool framesUntil(const std::function<bool()> &done) {
        const uint64_t deadline = SystemTime::getMonotonicTimeInMilliseconds() + 60000;
        while (!done()) {
            if (SystemTime::getMonotonicTimeInMilliseconds() > deadline) {
                return false;
            }
            player().processFrame();
        }
        return true;
    }

    static bool showing(uint8_t r, uint8_t g, uint8_t b) {
        const Rgba pixel = outputPixel(32, 18);
        return pixel.r == r && pixel.g == g && pixel.b == b;
    }

    // As editors that save safely do: the new text under another name, renamed over.
    void save(const std::string &name, const std::string &text) {
        const std::string path = scratch->path() + "/" + name;
        writeTextFile(path + ".saving", text);
        ASSERT_EQ(std::rename((path + ".saving").c_str(), path.c_str()), 0);
    }
};

class PlayerShaderRecoveryTest : public ToolModeShaderTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ToolModeShaderTest::SetUp();
        GuiSettings::getInstance().glslValidator = GetParam();
    }
};

TEST_P(PlayerShaderRecoveryTest, AShaderBrokenAtStartLoadsOnceItIsFixed) {
    writeTextFile(scratch->path() + "/background.fs", background("1.0, 0.0, 0.0", " broken"));
    TinyProject project;
    project.length = 1000.0;
    project.demo = DEMO;
    std::string log = captureStandardOutput([&] {
        startPlayer(project);
        player().processFrame();
        player().processFrame();
    });
    EXPECT_NE(log.find("Could not load shader program background"), std::string::npos) << log;

    // Fixed and saved: the program loads and the demo draws with it.
    log = captureStandardOutput([&] {
        save("background.fs", background("0.0, 1.0, 0.0"));
        player().getTimer().pause(false);
        EXPECT_TRUE(framesUntil([] { return showing(0, 255, 0); }));
    });
    EXPECT_EQ(log.find("Program expected to have"), std::string::npos) << log;

    // And once it drew, later edits show as well.
    save("background.fs", background("0.0, 0.0, 1.0") + "// blue\n");
    player().getTimer().pause(false);
    EXPECT_TRUE(framesUntil([] { return showing(0, 0, 255); }));
}

INSTANTIATE_TEST_SUITE_P(Validator, PlayerShaderRecoveryTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "ValidatorOn" : "ValidatorOff");
                         });

size_t occurrences(const std::string &text, const std::string &part) {
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        found++;
    }
    return found;
}

// The rows the engine told the editor, in order.
std::vector<int32_t> rowsIn(const Bytes &bytes) {
    std::vector<int32_t> rows;
    for (size_t at = 0; at + 5 <= bytes.size() && bytes[at] == SYNC_SET_ROW; at += 5) {
        rows.push_back(static_cast<int32_t>((uint32_t{bytes[at + 1]} << 24) | (uint32_t{bytes[at + 2]} << 16) |
                                            (uint32_t{bytes[at + 3]} << 8) | bytes[at + 4]));
    }
    return rows;
}

// An editor drives a demo whose shader file is missing: the file is reported once (the
// entry comes while the demo loads, so it pauses nothing), the program is tried again
// quietly every frame, and the demo plays: the rows it sends the editor move on. Once
// the file is written, the program loads and the demo draws with it.
TEST_F(ToolModeShaderTest, AMissingShaderIsReportedOnceAndTheDemoPlaysUntilItsFileLoads) {
    GuiSettings::getInstance().glslValidator = false;
    SyncEditorPeer peer;
    GuiSettings &gui = GuiSettings::getInstance();
    gui.gnuRocketHost = "127.0.0.1";
    gui.gnuRocketPort = peer.port();
    mkdir((scratch->path() + "/sync").c_str(), 0755);
    peer.expectClient();
    TinyProject project;
    project.length = 1000.0;
    project.demo = DEMO;
    // 16 rows a second.
    project.settings = {{"beatsPerMinute", 120}, {"rowsPerBeat", 8}};

    Bytes received;
    std::vector<int32_t> rows;
    int resumes = 0;
    const std::string log = captureStandardOutput([&] {
        startPlayer(project);
        ASSERT_TRUE(peer.waitClient());
        player().processFrame();
        // The editor's play, again whenever the demo stands (as a demo maker would press
        // it), until the demo has told it a second's rows.
        framesUntil([&] {
            if (player().getTimer().isPaused() && resumes < 20) {
                peer.send(SyncEditorPeer::pause(false));
                EXPECT_TRUE(waitForIncoming(SyncRocket::getInstance().getDevice()->socket, 2));
                resumes++;
            }
            const Bytes more = peer.receiveAvailable();
            received.insert(received.end(), more.begin(), more.end());
            rows = rowsIn(received);
            return (!rows.empty() && rows.back() >= 16) || resumes == 20;
        });
    });
    ASSERT_FALSE(rows.empty()) << log;
    EXPECT_GE(rows.back(), 16) << resumes << " resumes\n" << log;
    EXPECT_EQ(resumes, 0) << log;
    EXPECT_EQ(occurrences(log, "Shader file not found. file:'background.fs'"), 1u) << log;
    EXPECT_EQ(occurrences(log, "RESOURCE ERROR: Could not load shader program background"), 1u) << log;

    // Written: the program loads and the demo draws with it, still playing.
    save("background.fs", background("0.0, 1.0, 0.0"));
    EXPECT_TRUE(framesUntil([] { return showing(0, 255, 0); }));
    EXPECT_FALSE(player().getTimer().isPaused());
}

// Files that load but do not link together: the link error is logged once, the demo
// plays on, and once a file is fixed and saved the program links with it.
TEST_F(ToolModeShaderTest, AProgramThatDoesNotLinkIsTriedQuietlyAndLinksOnceFixed) {
    GuiSettings::getInstance().glslValidator = false;
    // The compiled-in vertex shader writes texCoord as a vec2.
    save("background.fs", "#version 330 core\nin vec4 texCoord;\nout vec4 colour;\nvoid main() { colour = texCoord; }\n");
    TinyProject project;
    project.length = 1000.0;
    project.demo = DEMO;
    const std::string log = captureStandardOutput([&] {
        startPlayer(project);
        player().processFrame();
        const double start = player().getTimer().getTimeInSeconds();
        EXPECT_TRUE(framesUntil([&] { return player().getTimer().getTimeInSeconds() > start + 0.5; }));
    });
    EXPECT_EQ(occurrences(log, "Failed to successfully link shader program. program:'background'"), 1u) << log;
    EXPECT_FALSE(player().getTimer().isPaused());

    save("background.fs", background("0.0, 1.0, 0.0"));
    EXPECT_TRUE(framesUntil([] { return showing(0, 255, 0); }));
}

}  // namespace
