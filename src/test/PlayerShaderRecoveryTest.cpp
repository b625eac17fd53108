// Tool mode with a shader that is broken when the demo starts: once its file is fixed
// and saved, the program loads and the demo draws with it, with the GLSL validator on
// (the default) or off.
#include "support/PlayerTestSupport.h"

#include "io/FileRefreshManager.h"
#include "time/SystemTime.h"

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

class PlayerShaderRecoveryTest : public PlayerTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        GuiSettings &gui = GuiSettings::getInstance();
        gui.tool = true;
        gui.glslValidator = GetParam();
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

}  // namespace
