// Shaders: stage by extension, Shadertoy detection and header, compile failures, the
// roll-back on a failed reload, and the external validator with its health check.
#include "graphics/ShaderTestSupport.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace {

// Reads the whole file into one string by streaming its buffer, so the text comes back exactly as
// the program under test wrote it.
std::string readText(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts every match of part in text; each search restarts one character past the last match, so
// matches may overlap, e.g. "aa" in "aaa" counts 2.
size_t countOf(const std::string &text, const std::string &part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

// Every file gets the same trivial body, so only the extension decides the stage; "upper.FS" shows
// the match ignores case.
TEST_F(ShaderTest, StageComesFromTheExtension) {
    struct Case {
        const char *name;
        GLenum stage;
    };
    const Case cases[] = {
        {"plain.vs", GL_VERTEX_SHADER},   {"upper.FS", GL_FRAGMENT_SHADER}, {"geometry.gs", GL_GEOMETRY_SHADER},
        {"other.glsl", 0},                {"noextension", 0},
    };
    for (const Case &c : cases) {
        writeFile(c.name, "void main() {}\n");
        std::string log = captureLog([&] {
            ShaderOpenGl *s = shader(c.name);
            if (c.stage == 0) {
                EXPECT_EQ(s, nullptr) << c.name;
            } else {
                ASSERT_NE(s, nullptr) << c.name;
                EXPECT_EQ(s->determineShaderType(), c.stage) << c.name;
            }
        });
        // The check runs both ways: names with a recognized extension must not log the warning,
        // and names without one must log it.
        EXPECT_EQ(log.find("File extension not recognized. file:'" + std::string(c.name) + "'") != std::string::npos,
                  c.stage == 0)
            << c.name;
    }
    // Of the five names only the three recognized ones became shader resources, so a failed lookup
    // leaves no entry behind in the manager.
    EXPECT_EQ(MemoryManager<Shader>::getInstance().getResources().size(), 3u);
}

TEST_F(ShaderTest, ShadertoyDetection) {
    struct Case {
        const char *name;
        const char *source;
        bool shadertoy;
    };
    // Extra spaces still count as a Shadertoy entry point; a text with its own main, a mere
    // prototype ending in a semicolon, or the same text in a vertex file does not.
    const Case cases[] = {
        {"entry.fs", GRADIENT_SHADERTOY, true},
        {"spaced.fs", "void   mainImage(out vec4 fragColor,in vec2 fragCoord){}", true},
        {"ownMain.fs", "void mainImage( out vec4 fragColor, in vec2 fragCoord ) {}\nvoid main() {}", false},
        {"prototype.fs", "void mainImage( out vec4 fragColor, in vec2 fragCoord );\n", false},
        {"vertex.vs", GRADIENT_SHADERTOY, false},
    };
    for (const Case &c : cases) {
        writeFile(c.name, c.source);
        ShaderOpenGl *s = shader(c.name);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->loadRaw(0));
        EXPECT_EQ(s->isShadertoyShader(), c.shadertoy) << c.name;
    }
}

// The gradient is fragCoord / iResolution at pixel centres: pixel 0 gives 0.5 / 32 * 255 ≈ 4 (at
// most 8), pixel 31 gives 31.5 / 32 * 255 ≈ 251 (at least 240), pixel 16 gives 16.5 / 32 * 255 ≈
// 131.5 (about 132), and blue is always 0.
TEST_F(ShaderTest, ShadertoyGradientRendersBlackToYellowAndPassesTheValidator) {
    // Tool mode: the real validator sees the text with the header and passes it.
    GuiSettings::getInstance().tool = true;
    bool loaded = false;
    std::string log = captureLog([&] {
        ShaderOpenGl *vertex = writeShader("quad.vs", QUAD_VERTEX_SHADER);
        ShaderOpenGl *toy = writeShader("gradient.fs", GRADIENT_SHADERTOY, &loaded);
        ASSERT_TRUE(loaded);
        ASSERT_NE(linkProgram("toy", {vertex, toy}), nullptr);
        program("toy")->bind();
        drawQuad();
        program("toy")->unbind();
    });
    ASSERT_TRUE(loaded) << log;
    EXPECT_TRUE(GuiSettings::getInstance().glslValidator) << "the validator's health check failed";
    EXPECT_EQ(log.find("Shader not valid GLSL"), std::string::npos) << log;
    EXPECT_NE(log.find("Shader is valid GLSL. shader:'gradient.fs'"), std::string::npos);
    // The file's version is the demo maker's text; the header went in front of a copy.
    EXPECT_STREQ(shader("gradient.fs")->getData(), GRADIENT_SHADERTOY);

    Rgba bottomLeft = readPixel(0, 0);
    Rgba topRight = readPixel(31, 31);
    EXPECT_LE(bottomLeft.r, 8);
    EXPECT_LE(bottomLeft.g, 8);
    EXPECT_GE(topRight.r, 240);
    EXPECT_GE(topRight.g, 240);
    EXPECT_EQ(topRight.b, 0);
    Rgba middle = readPixel(16, 16);
    EXPECT_NEAR(middle.r, 132, 6);
    EXPECT_NEAR(middle.g, 132, 6);
}

// On a first load there is no earlier good text, so the shader stays in error with a history of
// one entry; each mode uses its own file so the two passes never share a resource.
TEST_F(ShaderTest, FirstLoadFailureHasNothingToFallBackTo) {
    for (bool tool : {false, true}) {
        SCOPED_TRACE(tool ? "validator" : "compiler");
        GuiSettings::getInstance().tool = tool;
        const std::string name = tool ? "brokenTool.fs" : "broken.fs";
        bool loaded = true;
        std::string log = captureLog([&] {
            writeShader(name, "#version 330 core\nout vec4 fragColor;\nvoid main() { fragColor = nope; }\n", &loaded);
        });
        ShaderOpenGl *s = shader(name);
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(s->isError());
        EXPECT_EQ(s->getHistorySize(), 1);
        // Tool mode reports through the validator, the other mode through the compiler, so each
        // writes its own message.
        const char *expected = tool ? "Shader not valid GLSL. shader:'" : "Failed to successfully compile shader.";
        EXPECT_NE(log.find(expected), std::string::npos) << log;
    }
}

// The compiler and the validator see the Shadertoy header in front of the text; what
// they report names the shader's file and counts its own lines.
TEST_F(ShaderTest, ShadertoyErrorsNameTheFileAndItsOwnLines) {
    const char *broken = "void mainImage( out vec4 fragColor, in vec2 fragCoord )\n"
                         "{\n"
                         "    fragColor = vec4(undeclaredThing);\n"
                         "}\n";
    struct Case {
        bool tool;
        const char *name;
        const char *entry;
        const char *line;
    };
    const Case cases[] = {
        {false, "compiled.fs", "Failed to successfully compile shader.", "0:3("},
        {true, "validated.fs", "Shader not valid GLSL. shader:'validated.fs'", "ERROR: 0:3: 'undeclaredThing'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GuiSettings::getInstance().tool = c.tool;
        bool loaded = true;
        std::string log = captureLog([&] { writeShader(c.name, broken, &loaded); });
        EXPECT_FALSE(loaded);
        size_t entry = log.find(c.entry);
        ASSERT_NE(entry, std::string::npos) << log;
        // Only the log from the failure entry onward is searched, so an earlier message cannot
        // satisfy the line check.
        std::string report = log.substr(entry);
        EXPECT_NE(report.find(c.line), std::string::npos) << report;
        // The validator reads a temporary file whose name starts with "engine_glsl_"; the report
        // must show the shader's own name instead.
        EXPECT_EQ(report.find("engine_glsl_"), std::string::npos) << report;
        if (c.tool) {
            EXPECT_TRUE(GuiSettings::getInstance().glslValidator) << "the validator's health check failed";
            EXPECT_NE(report.find("validation results:\n" + std::string(c.name) + "\n"), std::string::npos) << report;
        }
    }
}

// How a working shader is broken by an edit on disk.
struct BrokenEdit {
    // Names the case in test output, through PrintTo and the suite's name generator.
    const char *label;
    // True runs the external validator before compiling; false leaves detection to the compiler
    // and linker.
    bool tool;
    const char *source;
    // Text that only the stage that caught the broken edit writes to the log.
    const char *expectedLog;
};

// Without this overload gtest would print the struct's raw bytes in failure messages.
void PrintTo(const BrokenEdit &edit, std::ostream *out) {
    *out << edit.label;
}

class ShaderRollBackTest : public ShaderTest, public ::testing::WithParamInterface<BrokenEdit> {};

// A working Shadertoy program is linked, then the file is overwritten with a broken edit and
// reloaded.
TEST_P(ShaderRollBackTest, EditedIntoABadShaderRollsBackAndTheProgramStillWorks) {
    const BrokenEdit &edit = GetParam();
    GuiSettings::getInstance().tool = edit.tool;
    ShaderOpenGl *vertex = writeShader("quad.vs", QUAD_VERTEX_SHADER);
    bool loaded = false;
    ShaderOpenGl *toy = writeShader("scene.fs", GRADIENT_SHADERTOY, &loaded);
    ASSERT_TRUE(loaded);
    ShaderProgramOpenGl *scene = linkProgram("scene", {vertex, toy});
    ASSERT_NE(scene, nullptr);

    writeFile("scene.fs", edit.source);
    bool reloaded = false;
    // load returns true because the reload rolls back to the previous text, so the shader ends up
    // in a usable state.
    std::string log = captureLog([&] { reloaded = toy->load(false); });
    EXPECT_TRUE(reloaded) << log;
    EXPECT_NE(log.find(edit.expectedLog), std::string::npos) << log;
    // The diff compares the demo maker's two texts: the header is in neither.
    const std::string diffStart = "File diff. file:'scene.fs', diff results:\n";
    size_t diff = log.find(diffStart);
    ASSERT_NE(diff, std::string::npos) << log;
    // The diff runs up to the next log entry, which starts a line with "["; if none follows, find
    // gives npos and substr takes the rest of the log.
    std::string diffText = log.substr(diff + diffStart.size(), log.find("\n[", diff) - diff - diffStart.size());
    // Header lines would bring uniform declarations; their absence shows both sides of the diff
    // are the plain file texts.
    EXPECT_EQ(diffText.find("uniform"), std::string::npos) << diffText;
    EXPECT_NE(diffText.find("-    fragColor = vec4(fragCoord / iResolution.xy, 0.0, 1.0);"), std::string::npos)
        << diffText;
    EXPECT_FALSE(toy->isError());
    EXPECT_TRUE(scene->isLinked());
    // The restored version is the working text, which compiles with one header again.
    EXPECT_STREQ(toy->getData(), GRADIENT_SHADERTOY);

    scene->bind();
    drawQuad();
    scene->unbind();
    // A yellow top-right corner shows the program still draws with the restored gradient.
    EXPECT_GE(readPixel(31, 31).r, 240);
    EXPECT_GE(readPixel(31, 31).g, 240);
}

// The generator names each instance after its label, e.g. Edits/ShaderRollBackTest.LinkError.
INSTANTIATE_TEST_SUITE_P(
    Edits, ShaderRollBackTest,
    ::testing::Values(
        BrokenEdit{"CompileErrorCaughtByTheCompiler", false,
                   "void mainImage( out vec4 fragColor, in vec2 fragCoord ) { fragColor = nope; }\n",
                   "Failed to successfully compile shader."},
        BrokenEdit{"CompileErrorCaughtByTheValidator", true,
                   "void mainImage( out vec4 fragColor, in vec2 fragCoord ) { fragColor = nope; }\n",
                   "Shader not valid GLSL. shader:'scene.fs'"},
        // Compiles alone, but no shader of the program defines "helper".
        BrokenEdit{"LinkError", false,
                   "float helper();\nvoid mainImage( out vec4 fragColor, in vec2 fragCoord ) { fragColor = "
                   "vec4(helper()); }\n",
                   "Failed to successfully link shader program. program:'scene'"}),
    [](const ::testing::TestParamInfo<BrokenEdit> &info) { return std::string(info.param.label); });

// The health check points at a program that does not exist; both shaders must still compile, and
// the result is kept, so two loads give exactly one warning.
TEST_F(ShaderTest, MissingValidatorWarnsOnceAndCompilingGoesOn) {
    GuiSettings &settings = GuiSettings::getInstance();
    settings.tool = true;
    settings.glslValidatorHealthCommand = "engine-test-no-such-validator -v";
    bool first = false;
    bool second = false;
    std::string log = captureLog([&] {
        writeShader("first.fs", SOLID_FRAGMENT_SHADER, &first);
        writeShader("second.vs", QUAD_VERTEX_SHADER, &second);
    });
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(countOf(log, "Could not find GLSL validator. command:'engine-test-no-such-validator -v'"), 1u) << log;
    EXPECT_FALSE(settings.glslValidator);
    // After the failed check, validation is skipped for the second shader and the log says so.
    EXPECT_NE(log.find("Omitted GLSL validation, validation disabled in settings. file:'second.vs'"),
              std::string::npos);
}

// The shader name and the TMPDIR directory are both full of shell syntax; a marker file could only
// appear if part of either were run by a shell.
TEST_F(ShaderTest, HostileNamesNeverChangeWhatTheValidatorRuns) {
    // The recorder writes its argument count and arguments, one a line, and a copy of
    // the file it was asked to check.
    writeFile("record.sh", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > arguments.txt\ncat \"$3\" > checked.txt\n");
    ASSERT_EQ(chmod("record.sh", 0755), 0);
    const std::string hostileDirectory = root + "/tmp dir; touch pwned1 $(touch pwned2) `touch pwned3` '\"";
    ASSERT_TRUE(std::filesystem::create_directories(hostileDirectory));
    // TMPDIR is saved and restored with no assertion in between, so later tests always see the old
    // value.
    const char *previousTmp = getenv("TMPDIR");
    const std::string savedTmp = previousTmp != nullptr ? previousTmp : "";
    setenv("TMPDIR", hostileDirectory.c_str(), 1);

    GuiSettings &settings = GuiSettings::getInstance();
    settings.tool = true;
    // "true" exits with 0, so the health check passes without a real validator.
    settings.glslValidatorHealthCommand = "true";
    // "<type>" twice: only the first is replaced.
    settings.glslValidatorCommand = root + "/record.sh <type> <type> <file>";
    const std::string hostileName = "it's $(touch pwned4); `touch pwned5` \"x\".fs";
    bool loaded = false;
    captureLog([&] { writeShader(hostileName, SOLID_FRAGMENT_SHADER, &loaded); });

    if (previousTmp != nullptr) {
        setenv("TMPDIR", savedTmp.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    EXPECT_TRUE(loaded);
    std::istringstream arguments(readText("arguments.txt"));
    std::string count;
    std::string type;
    std::string secondType;
    std::string file;
    std::getline(arguments, count);
    std::getline(arguments, type);
    std::getline(arguments, secondType);
    std::getline(arguments, file);
    // Exactly three arguments: only the first <type> became "frag", the second stayed literal, and
    // the path arrived as one argument despite its spaces and quotes.
    EXPECT_EQ(count, "3");
    EXPECT_EQ(type, "frag");
    EXPECT_EQ(secondType, "<type>");
    EXPECT_EQ(file.rfind(hostileDirectory + "/engine_glsl_", 0), 0u) << file;
    // The solid shader has its own main, so the validator sees the file text with no header.
    EXPECT_EQ(readText("checked.txt"), SOLID_FRAGMENT_SHADER);
    EXPECT_FALSE(std::filesystem::exists(file)) << "the temporary file was left behind";
    for (const char *marker : {"pwned1", "pwned2", "pwned3", "pwned4", "pwned5"}) {
        EXPECT_FALSE(std::filesystem::exists(root + "/" + marker)) << marker;
        EXPECT_FALSE(std::filesystem::exists(hostileDirectory + "/" + marker)) << marker;
    }
}

}  // namespace
