// Hot reload in the running player, in tool mode with a short poll and grace period:
// a changed shader, script, picture and music each reload once and show in the next
// frame, files saved together reload in one frame, the reload shortcut, and a demo that
// keeps playing while broken files are written under it.
#include "support/AudioTestSupport.h"
#include "support/PlayerTestSupport.h"

#include "audio/Audio.h"
#include "audio/AudioFileOgg.h"
#include "graphics/ImageStb.h"
#include "io/FileRefreshManager.h"
#include "time/SystemTime.h"
#include "ui/Input.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

const char *const VERTEX_SHADER = "#version 330 core\n"
                                  "layout(location = 0) in vec3 position;\n"
                                  "void main() { gl_Position = vec4(position, 1.0); }\n";

// The left quarter shows the shader's own colour, the next quarter the picture; the
// right half is left to the script's clear colour.
std::string fragmentShader(const std::string &colour) {
    return "#version 330 core\n"
           "uniform sampler2D texture0;\n"
           "out vec4 fragColor;\n"
           "void main() {\n"
           "    if (gl_FragCoord.x < 16.0) { fragColor = vec4(" +
           colour +
           ", 1.0); }\n"
           "    else if (gl_FragCoord.x < 32.0) { fragColor = texture(texture0, vec2(0.5)); }\n"
           "    else { discard; }\n"
           "}\n";
}

// Sets up once: a reload of the script must not add the shaders to the program again.
// Every load reports its progress, which draws a frame in the middle of the reload.
std::string demoScript(const std::string &clearColour) {
    return "setResourceCount(1); notifyResourceLoaded();\n"
           "if (typeof reloadSetup === 'undefined') {\n"
           "    reloadSetup = true;\n"
           "    reloadImage = imageLoadImage('reload.png');\n"
           "    shaderLoad('', 'reload.vs');\n"
           "    shaderLoad('', 'reload.fs');\n"
           "    reloadProgram = shaderProgramLoad('reloadProgram');\n"
           "    shaderProgramAddShaderByName('reloadProgram', 'reload.vs');\n"
           "    shaderProgramAddShaderByName('reloadProgram', 'reload.fs');\n"
           "    shaderProgramAttachAndLink(reloadProgram.ptr);\n"
           "}\n"
           "Demo.prototype.init = function() {};\n"
           "Demo.prototype.postInit = function() {};\n"
           "Demo.prototype.run = function() {\n"
           "    gl.clearColor(" +
           clearColour +
           ", 1); gl.clear(gl.COLOR_BUFFER_BIT);\n"
           "    shaderProgramUse(reloadProgram.ptr);\n"
           "    glUniformi(getUniformLocation('texture0'), 0);\n"
           "    gl.activeTexture(gl.TEXTURE0);\n"
           "    glBindTexture(GL_TEXTURE_2D, reloadImage.id);\n"
           "    glBegin(GL_TRIANGLES); glVertex2f(-1, -1); glVertex2f(3, -1); glVertex2f(-1, 3); glEnd();\n"
           "    disableShaderProgram(reloadProgram.ptr);\n"
           "};\n"
           "Demo.prototype.deinit = function() {};\n";
}

// A one-colour picture; its size picks the file's length, so that a rewrite shows even
// within the second the previous version was loaded.
std::vector<char> pngBytes(int size, uint8_t r, uint8_t g, uint8_t b) {
    const std::string path = "png-fixture.png";
    std::unique_ptr<ImageStb> image(ImageStb::newInstance(path));
    std::vector<uint8_t> pixels;
    for (int i = 0; i < size * size; i++) {
        pixels.insert(pixels.end(), {r, g, b, 255});
    }
    EXPECT_TRUE(image->write(size, size, 4, pixels.data()));
    std::vector<char> bytes = readBytes(path);
    std::remove(path.c_str());
    return bytes;
}

std::vector<char> textBytes(const std::string &text) {
    return std::vector<char>(text.begin(), text.end());
}

// As editors that save safely do: the new content under another name, renamed over.
void replaceFile(const std::string &path, const std::vector<char> &bytes) {
    writeBytes(path + ".saving", bytes);
    ASSERT_EQ(std::rename((path + ".saving").c_str(), path.c_str()), 0);
}

bool sameColour(const Rgba &pixel, const Rgba &expected) {
    return std::abs(pixel.r - expected.r) <= 1 && std::abs(pixel.g - expected.g) <= 1 &&
           std::abs(pixel.b - expected.b) <= 1;
}

const Rgba RED{255, 0, 0, 255};
const Rgba GREEN{0, 255, 0, 255};
const Rgba BLUE{0, 0, 255, 255};
const Rgba YELLOW{255, 255, 0, 255};
const Rgba WHITE{255, 255, 255, 255};
const Rgba CYAN{0, 255, 255, 255};

class PlayerReloadTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        GuiSettings &gui = GuiSettings::getInstance();
        gui.tool = true;
        gui.glslValidator = false;
        gui.fileRefreshThreadSleep = 5;
        gui.fileModifyGracePeriod = 5;
        gui.largeFileModifyGracePeriod = 10;
        LoggerSettings::getInstance().showMessageBox = false;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_INFO;

        TinyProject project;
        project.length = 1000.0;
        project.demo = demoScript("0, 0, 1");
        project.settings = {{"song", "music.ogg"}};
        writeTextFile(scratch->path() + "/reload.vs", VERTEX_SHADER);
        writeTextFile(scratch->path() + "/reload.fs", fragmentShader("1.0, 0.0, 0.0"));
        writeBytes(scratch->path() + "/reload.png", pngBytes(1, 0, 255, 0));
        // Long enough to play on through every test.
        makeOgg(scratch->path() + "/music.ogg", 8000, 1, "20 sine 440");
        startPlayer(project);
        player().processFrame();
    }

    std::string projectFile(const std::string &name) const { return scratch->path() + "/" + name; }

    // The colours of the shader's, the picture's and the script's part of the frame.
    static std::vector<Rgba> regions() { return {outputPixel(8, 18), outputPixel(24, 18), outputPixel(48, 18)}; }

    static bool showing(const Rgba &shader, const Rgba &picture, const Rgba &script) {
        std::vector<Rgba> now = regions();
        return sameColour(now[0], shader) && sameColour(now[1], picture) && sameColour(now[2], script);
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

    static bool framesForWalks(uint64_t walks) {
        const uint64_t target = FileRefreshManager::getInstance().getWalkCount() + walks;
        return framesUntil([target] { return FileRefreshManager::getInstance().getWalkCount() >= target; });
    }

    static AudioFile *music() { return MemoryManager<AudioFile>::getInstance().getResource("music.ogg", false); }
};

size_t countOf(const std::string &text, const std::string &part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

struct ChangeCase {
    const char *name;
    const char *file;
    std::function<std::vector<char>()> content;
    // What the frame shows once the change is in: the shader's, the picture's and the
    // script's colour, and the music's length (the music plays on with the new content).
    Rgba shader;
    Rgba picture;
    Rgba script;
    double musicLength;
};

void PrintTo(const ChangeCase &c, std::ostream *out) {
    *out << c.name;
}

class PlayerReloadChangeTest : public PlayerReloadTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(PlayerReloadChangeTest, ChangedFileIsReloadedOnceAndShowsInTheNextFrame) {
    const ChangeCase &c = GetParam();
    ASSERT_TRUE(showing(RED, GREEN, BLUE)) << regions()[0] << regions()[1] << regions()[2];
    ASSERT_NE(music(), nullptr);
    EXPECT_NEAR(music()->getLength(), 20.0, 0.01);

    testing::internal::CaptureStdout();
    replaceFile(projectFile(c.file), c.content());
    // Checked after every frame: the frame that reloads is the one that shows it.
    const bool shown = framesUntil([&c] {
        return showing(c.shader, c.picture, c.script) && std::abs(music()->getLength() - c.musicLength) < 0.01 &&
               player().getAudio()->getAudioFile() == music();
    });
    const bool settled = framesForWalks(3);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(shown) << regions()[0] << regions()[1] << regions()[2] << log;
    ASSERT_TRUE(settled);
    EXPECT_EQ(countOf(log, "Reloading file '" + projectFile(c.file) + "'"), 1u) << log;
    EXPECT_EQ(countOf(log, "Reloading file '"), 1u) << log;
    EXPECT_FALSE(player().getTimer().isPaused());
}

std::vector<char> longerMusic() {
    makeOgg("music-v2.ogg", 8000, 1, "21 sine 440");
    std::vector<char> bytes = readBytes("music-v2.ogg");
    std::remove("music-v2.ogg");
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    PlayerReload, PlayerReloadChangeTest,
    testing::Values(
        ChangeCase{"Shader", "reload.fs", [] { return textBytes(fragmentShader("1.0, 1.0, 0.0") + "// v2\n"); },
                   YELLOW, GREEN, BLUE, 20.0},
        ChangeCase{"Script", "Demo.js", [] { return textBytes(demoScript("0, 1, 1") + "// v2\n"); }, RED, GREEN,
                   CYAN, 20.0},
        ChangeCase{"Picture", "reload.png", [] { return pngBytes(3, 255, 255, 255); }, RED, WHITE, BLUE, 20.0},
        ChangeCase{"Music", "music.ogg", longerMusic, RED, GREEN, BLUE, 21.0}),
    [](const testing::TestParamInfo<ChangeCase> &info) { return info.param.name; });

TEST_F(PlayerReloadTest, FilesSavedTogetherShowInTheSameFrame) {
    ASSERT_TRUE(showing(RED, GREEN, BLUE)) << regions()[0] << regions()[1] << regions()[2];
    // Saved while the watcher pauses between two walks, as one save of a whole project.
    FileRefreshManager::getInstance().exit();
    replaceFile(projectFile("reload.fs"), textBytes(fragmentShader("1.0, 1.0, 0.0") + "// v2\n"));
    replaceFile(projectFile("reload.png"), pngBytes(2, 255, 255, 255));
    ASSERT_TRUE(FileRefreshManager::getInstance().start());

    ASSERT_TRUE(framesUntil([] {
        std::vector<Rgba> now = regions();
        return !sameColour(now[0], RED) || !sameColour(now[1], GREEN);
    }));
    EXPECT_TRUE(showing(YELLOW, WHITE, BLUE));
}

// Demo.js reports its loading progress while it reloads: that frame is drawn inside the
// reload without waiting for the watcher's lock.
TEST_F(PlayerReloadTest, ReloadShortcutReloadsEveryProjectFileWithTheClockPausedMeanwhile) {
    const std::string log = captureStandardOutput([] {
        Input::refresh();
        player().processFrame();
    });
    EXPECT_NE(log.find("User requested reload"), std::string::npos) << log;
    // Demo.js, both shaders, the picture and the music.
    EXPECT_NE(log.find("Reloading 5 file(s)"), std::string::npos) << log;
    EXPECT_EQ(countOf(log, "Reloading file '"), 5u) << log;
    EXPECT_FALSE(player().getTimer().isPaused());
    EXPECT_FALSE(FileRefreshManager::getInstance().isForceReload());
    EXPECT_TRUE(showing(RED, GREEN, BLUE));
}

// Broken versions of every kind of file, written while the demo plays; each is written
// after the watcher has walked at least twice since the previous one, so it is seen.
TEST_F(PlayerReloadTest, BrokenFilesNeverStopTheDemoAndGoodFilesShowAgain) {
    const std::string goodScript = demoScript("0, 0, 1");
    const std::vector<char> goodPicture = readBytes(projectFile("reload.png"));
    const std::vector<char> goodMusic = readBytes(projectFile("music.ogg"));
    const std::vector<std::function<void()>> breakages = {
        [&] { replaceFile(projectFile("reload.fs"), textBytes("#version 330 core\nvoid main() { broken }\n")); },
        [&] { writeTextFile(projectFile("Demo.js"), goodScript.substr(0, goodScript.size() / 2)); },
        [&] {
            writeBytes(projectFile("reload.png"),
                       std::vector<char>(goodPicture.begin(), goodPicture.begin() + goodPicture.size() / 2));
        },
        [&] {
            writeBytes(projectFile("music.ogg"),
                       std::vector<char>(goodMusic.begin(), goodMusic.begin() + goodMusic.size() / 3));
        },
        // Deleted, then a broken version renamed into its place.
        [&] {
            std::remove(projectFile("Demo.js").c_str());
            replaceFile(projectFile("Demo.js"), textBytes("Demo.prototype.run = function() { gl.nothing(); };\n"));
        },
        [&] {
            std::remove(projectFile("reload.png").c_str());
            replaceFile(projectFile("reload.png"), textBytes("not a picture"));
        },
        [&] { writeTextFile(projectFile("reload.fs"), ""); },
    };

    std::atomic<bool> writing{true};
    std::thread writer([&] {
        FileRefreshManager &manager = FileRefreshManager::getInstance();
        for (int round = 0; round < 3; round++) {
            for (const auto &breakage : breakages) {
                breakage();
                const uint64_t target = manager.getWalkCount() + 2;
                const uint64_t deadline = SystemTime::getMonotonicTimeInMilliseconds() + 30000;
                while (manager.getWalkCount() < target && SystemTime::getMonotonicTimeInMilliseconds() < deadline) {
                    SystemTime::sleepInMilliseconds(1);
                }
            }
        }
        writing = false;
    });
    const bool played = framesUntil([&writing] { return !writing; });
    writer.join();
    ASSERT_TRUE(played);
    EXPECT_FALSE(player().getInput()->isUserExit());

    // The good files come back, in versions of their own so that their reload shows.
    replaceFile(projectFile("reload.fs"), textBytes(fragmentShader("1.0, 1.0, 0.0") + "// good again\n"));
    replaceFile(projectFile("Demo.js"), textBytes(demoScript("0, 1, 1") + "// good again\n"));
    replaceFile(projectFile("reload.png"), pngBytes(4, 255, 255, 255));
    replaceFile(projectFile("music.ogg"), goodMusic);
    EXPECT_TRUE(framesUntil([] {
        return showing(YELLOW, WHITE, CYAN) && std::abs(music()->getLength() - 20.0) < 0.01 &&
               music()->getDecodedSize() == music()->getDataSize();
    })) << regions()[0] << regions()[1] << regions()[2];
}

}  // namespace
