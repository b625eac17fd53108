// The editor's actions in the real player: saving settings (and reporting a failed
// write), a new sync variable relinking the programs that use it, the screenshot.
#include "support/PlayerTestSupport.h"

#include "SettingsFile.h"
#include "editor/EditorActions.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "io/MemoryManager.h"

#include <stb_image.h>

namespace {

class EditorActionsTest : public PlayerTest {};

TEST_F(EditorActionsTest, SaveSettingsWritesTheFileOrReportsTheFailedWrite) {
    // The level is set to info before either save so that the entry the failed save writes reaches
    // the captured output below.
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_INFO;
    settingsFileName() = scratch->path() + "/settings.json";
    EXPECT_TRUE(saveEditorSettings());
    EXPECT_TRUE(fileExists(scratch->path() + "/settings.json"));

    // Nothing creates this directory in the scratch area, so the write fails and
    // saveEditorSettings must return false instead of leaving a partial file.
    settingsFileName() = scratch->path() + "/missing-directory/settings.json";
    bool saved = true;
    std::string log = captureStandardOutput([&] { saved = saveEditorSettings(); });
    EXPECT_FALSE(saved);
    EXPECT_NE(log.find("Save failed: Could not save settings"), std::string::npos) << log;
}

const char *const VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)";

// Writes both shader sources into the working directory, fetches the program and each shader
// through the memory managers, loads and attaches them in order .vs then .fs, and links. Any
// failed step gives nullptr. The fragment colour reads the uniform, so the GLSL linker keeps it
// active rather than dropping it as unused.
ShaderProgramOpenGl *linkFragment(const std::string &name, const std::string &uniform) {
    writeTextFile(name + ".vs", VERTEX_SHADER);
    writeTextFile(name + ".fs", "#version 330 core\nuniform float " + uniform +
                                    ";\nout vec4 colour;\nvoid main() { colour = vec4(" + uniform + "); }\n");
    auto *program = dynamic_cast<ShaderProgramOpenGl *>(
        MemoryManager<ShaderProgram>::getInstance().getResource(name, false));
    for (const char *extension : {".vs", ".fs"}) {
        Shader *shader = MemoryManager<Shader>::getInstance().getResource(name + extension, false);
        if (!program || !shader || !shader->load(false) || !program->addShader(shader)) {
            return nullptr;
        }
    }
    return program && program->link() ? program : nullptr;
}

TEST_F(EditorActionsTest, NewSyncVariableRelinksOnlyTheProgramsWithThatUniform) {
    // Tracks live in the project's "sync" directory.
    ASSERT_EQ(system(("mkdir -p '" + scratch->path() + "/sync'").c_str()), 0);
    startPlayer();
    // Two programs: only the first declares fresh_fade, so only it can gain a binding for the new
    // variable.
    ShaderProgramOpenGl *fading = linkFragment("fading", "fresh_fade");
    ShaderProgramOpenGl *other = linkFragment("other", "unrelated");
    ASSERT_NE(fading, nullptr);
    ASSERT_NE(other, nullptr);
    // Before the variable exists, the linked program has no uniform function for it.
    EXPECT_EQ(fading->getUniformFunctions().count("fresh_fade"), 0u);

    // The return value counts the programs relinked: one here, zero for a name that no program
    // declares. The other program's uniform stays unbound, which shows it was left alone.
    EXPECT_EQ(addSyncVariable("fresh_fade"), 1);
    EXPECT_EQ(fading->getUniformFunctions().count("fresh_fade"), 1u);
    EXPECT_EQ(other->getUniformFunctions().count("unrelated"), 0u);
    EXPECT_EQ(addSyncVariable("no_uniform_has_this"), 0);
}

TEST_F(EditorActionsTest, ScreenshotIsThePngOfTheOutputFramebufferNamedByTheFrameCount) {
    TinyProject project;
    project.length = 10.0;
    // The demo fills a 64x36 output. Scissor rows 0 to 17 are blue and rows 18 to 35 are yellow,
    // counted from the bottom as GL does.
    project.demo = "Demo.prototype.postInit = function() {};\n"
                   "Demo.prototype.run = function() {\n"
                   "    gl.enable(gl.SCISSOR_TEST);\n"
                   "    gl.scissor(0, 0, 64, 18); gl.clearColor(0, 0, 1, 1); gl.clear(gl.COLOR_BUFFER_BIT);\n"
                   "    gl.scissor(0, 18, 64, 18); gl.clearColor(1, 1, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);\n"
                   "    gl.disable(gl.SCISSOR_TEST);\n"
                   "};\n";
    startPlayer(project);
    player().processFrame();
    player().processFrame();

    LoggerSettings::getInstance().logLevel = LOG_LEVEL_INFO;
    bool taken = false;
    std::string log = captureStandardOutput([&] { taken = takeScreenshot(); });
    ASSERT_TRUE(taken) << log;
    // The name is relative, so stbi_load below opens it in the working directory. The log line
    // shows that directory is the scratch path.
    const std::string name = screenshotFileName(player().getFps().getFrameCount());
    // The entry names the file by its full path: the working directory is no place the
    // demo maker chose.
    EXPECT_NE(log.find("INFO:\nScreenshot written. file:'" + scratch->path() + "/" + name + "', width:64, height:36\n"),
              std::string::npos)
        << log;
    int width = 0, height = 0, channels = 0;
    unsigned char *pixels = stbi_load(name.c_str(), &width, &height, &channels, 0);
    ASSERT_NE(pixels, nullptr) << name;
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 36);
    EXPECT_EQ(channels, 3);
    // Top row first: yellow, then the blue bottom row.
    EXPECT_EQ(std::vector<int>(pixels, pixels + 3), (std::vector<int>{255, 255, 0}));
    // Index (64*36-1)*3 = 6909 is the bottom-right pixel. The PNG stores the top row first, so
    // GL's bottom rows come last.
    const unsigned char *last = pixels + (64 * 36 - 1) * 3;
    EXPECT_EQ(std::vector<int>(last, last + 3), (std::vector<int>{0, 0, 255}));
    stbi_image_free(pixels);
}

TEST(ScreenshotNameTest, FrameCountTakesAtLeastFiveDigits) {
    // Numbers are zero-padded to five digits. A six-digit count such as 123456 is written whole,
    // not cut.
    EXPECT_EQ(screenshotFileName(7), "screenshot_frame_00007.png");
    EXPECT_EQ(screenshotFileName(123456), "screenshot_frame_123456.png");
}

}  // namespace
