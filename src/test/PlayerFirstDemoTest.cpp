// The README's first demo is a real project, examples/first-demo: the guide shows its
// Demo.js word for word, and the project plays cleanly, so neither can drift from the
// engine nor from each other.
#include "support/BuildPaths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const std::string PROJECT = std::string(engineSourceDir) + "/examples/first-demo";

TEST(PlayerFirstDemoTest, ReadmeShowsTheProjectsDemoScript) {
    std::string demo = readTextFile(PROJECT + "/Demo.js");
    ASSERT_FALSE(demo.empty());
    std::string readme = readTextFile(std::string(engineSourceDir) + "/README.md");
    EXPECT_NE(readme.find("```js\n" + demo + "```\n"), std::string::npos)
        << "README.md must hold examples/first-demo/Demo.js as one ```js block, unchanged";
}

// The last second and a half of the demo: every resource loads, the sync track file is
// read, the frames run to the demo's end, and nothing is logged above INFO.
TEST(PlayerFirstDemoTest, PlaysToItsEndWithoutWarnings) {
    ScratchDirectory scratch;
    writeTextFile("settings.json", R"({"logger": {"showMessageBox": false}})");
    ProcessResult result = runEngine({"--project-path=" + PROJECT, "--start-position=6.5", "--log-level=1",
                                      "--resolution=320x180", "--fullscreen=false"},
                                     60);
    std::string log = readTextFile("stdout.log");
    EXPECT_EQ(result.status, 0) << result.err << log;
    for (const char *level : {"WARNING:\n", "ERROR:\n", "FATAL:\n"}) {
        EXPECT_EQ(log.find(level), std::string::npos) << log;
    }
    const std::string tracks =
        "Loaded GNU Rocket tracks. directory:'" + std::string(engineSourceDir) + "/examples/first-demo/sync', tracks:1";
    for (const std::string &loaded : {std::string("Linked program. program:'background'"),
                                      std::string("first-demo/logo.png' width:256, height:256"),
                                      std::string("first-demo/DejaVuSans.ttf'"),
                                      std::string("first-demo/music.ogg', length:8.00"), tracks,
                                      std::string("Demo finished.")}) {
        EXPECT_NE(log.find(loaded), std::string::npos) << loaded << "\n" << log;
    }
}

}  // namespace
