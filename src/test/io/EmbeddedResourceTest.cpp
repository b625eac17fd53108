// The compiled-in file table: registration order, exact-name lookup, replacement, the
// bytes seen through File, and the contents that other parts rely on (decodable default
// textures, shaders that compile).
#include "io/EmbeddedResourceManager.h"
#include "io/FileTestSupport.h"
#include "io/Process.h"
#include "support/BuildPaths.h"
#include "support/TestSupport.h"

#include <stb_image.h>

#include <cstring>

namespace {

// Names that `addEmbeddedResources` registers, in registration order. RegistersTheTableInOrder
// compares both the count and the order against this list, so a new compiled-in file needs its
// name added here at its position.
const char *const tableOrder[] = {
    "_embedded/polyfill.js",        "_embedded/Core.js",          "_embedded/Settings.js",
    "_embedded/Utils.js",           "_embedded/Effect.js",        "_embedded/Shader.js",
    "_embedded/Sync.js",            "_embedded/Scene.js",         "_embedded/Audio.js",
    "_embedded/Loader.js",          "_embedded/Player.js",        "_embedded/Graphics.js",
    "_embedded/Video.js",           "_embedded/Image.js",         "_embedded/Text.js",
    "_embedded/Fbo.js",             "_embedded/Model.js",         "_embedded/Mesh.js",
    "_embedded/Light.js",           "_embedded/Camera.js",        "_embedded/Menu.js",
    "_embedded/Input.js",           "_embedded/Socket.js",        "_embedded/CatmullRomSpline.js",
    "_embedded/README.md",          "_embedded/defaultWhite.png", "_embedded/defaultTransparent.png",
    "_embedded/default.vs",         "_embedded/defaultPlain.vs",  "_embedded/default.fs",
    "_embedded/defaultPlain.fs",    "_embedded/progressBar.fs",   "_embedded/shadertoyBootstrap.fs.part",
    // The engine's own files follow the table in name order.
    "_embedded/defaultOutput.fs"};

// Every test sees the compiled-in files registered in the process-wide table.
class EmbeddedResourceTest : public ScratchDirectoryTest {
protected:
    // Registers the compiled-in files in the process-wide manager before each test. A repeat
    // registration replaces an entry, so running SetUp in every test does not grow the table.
    void SetUp() override {
        ScratchDirectoryTest::SetUp();
        addEmbeddedResources(EmbeddedResourceManager::getInstance());
    }

    // Passing false returns nullptr for a missing name. LookupIsExactAndCaseSensitive shows that
    // passing true ends the process with exit code 1.
    static EmbeddedResource *get(const std::string &name) {
        return EmbeddedResourceManager::getInstance().getResource(name, false);
    }
};

TEST_F(EmbeddedResourceTest, RegistersTheTableInOrder) {
    // Registering into a fresh manager while watching the log shows the order: the
    // second registration of each name warns, in registration order.
    EmbeddedResourceManager manager;
    addEmbeddedResources(manager);
    // A count equal to the list length also means no name appears twice, since a repeat replaces
    // an entry instead of adding one.
    ASSERT_EQ(manager.getResources().size(), std::size(tableOrder));
    std::string log = captureLog([&] { addEmbeddedResources(manager); });
    size_t position = 0;
    for (const char *name : tableOrder) {
        // Each search starts at the previous match, which makes the check order-sensitive. If
        // Core.js's warning came before polyfill.js's, searching from polyfill's position would
        // miss it.
        size_t found = log.find(std::string("Embedded resource '") + name + "' exists. Replacing.", position);
        ASSERT_NE(found, std::string::npos) << name << " missing or out of order";
        position = found;
        const EmbeddedResource *resource = manager.getResource(name, false);
        ASSERT_NE(resource, nullptr) << name;
        EXPECT_EQ(resource->getName(), name);
        // A NUL sits one byte past `getSize()`, so the data can be read as a C string.
        // FileLoadsTheExactBlock relies on this.
        EXPECT_EQ(resource->getData()[resource->getSize()], '\0') << name;
    }
}

TEST_F(EmbeddedResourceTest, LookupIsExactAndCaseSensitive) {
    EXPECT_NE(get("_embedded/Menu.js"), nullptr);
    // Near-misses: wrong case, upper-case prefix, no prefix, doubled slash, leading "./" and
    // trailing space. None is normalised, and File does not find any of them either.
    for (const char *name : {"_embedded/menu.js", "_EMBEDDED/Menu.js", "Menu.js", "_embedded//Menu.js",
                             "./_embedded/Menu.js", "_embedded/Menu.js "}) {
        EXPECT_EQ(get(name), nullptr) << name;
        EXPECT_FALSE(File(name).exists()) << name;
    }
    // The check runs in a child process. With no message box nothing waits for input, and
    // `logToStandardError` sends the log to stderr, where EXPECT_EXIT matches the message.
    LoggerSettings::getInstance().showMessageBox = false;
    EXPECT_EXIT((logToStandardError(), EmbeddedResourceManager::getInstance().getResource("_embedded/menu.js", true)),
                ::testing::ExitedWithCode(1), "Embedded resource not found: '_embedded/menu.js'");
}

TEST_F(EmbeddedResourceTest, SecondRegistrationReplacesTheFirst) {
    EmbeddedResourceManager manager;
    // Each array holds a trailing NUL, so 5 and 6 are the text lengths without it.
    const unsigned char first[] = "first";
    const unsigned char second[] = "second";
    manager.addResource("_embedded/x", first, 5);
    std::string log = captureLog([&] { manager.addResource("_embedded/x", second, 6); });
    // Pointer equality with `second` shows the manager keeps the pointer it was given.
    EXPECT_EQ(manager.getResource("_embedded/x", false)->getData(), second);
    EXPECT_EQ(manager.getResource("_embedded/x", false)->getSize(), 6u);
    size_t warning = log.find("WARNING:\nEmbedded resource '_embedded/x' exists. Replacing.");
    ASSERT_NE(warning, std::string::npos) << log;
    // The first "exists. Replacing." from the warning on is also the last in the log, so exactly
    // one replacement warning was written.
    EXPECT_EQ(log.find("exists. Replacing.", warning + 1), log.rfind("exists. Replacing."));
}

TEST_F(EmbeddedResourceTest, FileLoadsTheExactBlock) {
    const EmbeddedResource *readme = get("_embedded/README.md");
    ASSERT_NE(readme, nullptr);
    File file("_embedded/README.md");
    // A File backed only by a compiled-in block cannot be refreshed and points to that block.
    EXPECT_FALSE(file.isRefreshable());
    EXPECT_EQ(file.getEmbeddedResource(), readme);
    EXPECT_EQ(file.getFileSize(), readme->getSize());
    ASSERT_TRUE(file.load(false));
    ASSERT_EQ(file.getDataSize(), readme->getSize());
    // Comparing `getSize() + 1` bytes includes the trailing NUL, so the loaded copy is terminated
    // as well.
    EXPECT_EQ(memcmp(file.getData(), readme->getData(), readme->getSize() + 1), 0);
    // The editor's Help shows the guide of the source tree, word for word.
    EXPECT_EQ(std::string(file.getData()), readTextFile(std::string(engineSourceDir) + "/README.md"));
}

TEST_F(EmbeddedResourceTest, ProjectFileOverridesTheCompiledInOne) {
    // A file with the same name under the project path takes precedence. It is found on disk, it
    // is refreshable, and no compiled-in block is attached.
    writeFile("demo/_embedded/Menu.js", "var Menu = 'mine';\n");
    setProjectPathQuietly("demo");
    File file("_embedded/Menu.js");
    EXPECT_EQ(file.getFilePath(), "demo/_embedded/Menu.js");
    EXPECT_TRUE(file.isRefreshable());
    EXPECT_EQ(file.getEmbeddedResource(), nullptr);
    ASSERT_TRUE(file.load(false));
    EXPECT_STREQ(file.getData(), "var Menu = 'mine';\n");
}

TEST_F(EmbeddedResourceTest, DefaultTexturesDecode) {
    struct Texture {
        const char *name;
        unsigned char grey;
        unsigned char alpha;
    };
    // Both default textures are single-value grey-plus-alpha images: opaque white, and fully
    // transparent black.
    for (const Texture &texture : {Texture{"_embedded/defaultWhite.png", 255, 255},
                                   Texture{"_embedded/defaultTransparent.png", 0, 0}}) {
        const EmbeddedResource *png = get(texture.name);
        ASSERT_NE(png, nullptr);
        int width = 0;
        int height = 0;
        int channels = 0;
        // Passing 0 desired channels makes stb return the file's own channel count. That count
        // must be 2, so the loop below steps over grey and alpha pairs.
        unsigned char *pixels = stbi_load_from_memory(png->getData(), static_cast<int>(png->getSize()), &width,
                                                      &height, &channels, 0);
        ASSERT_NE(pixels, nullptr) << texture.name;
        EXPECT_EQ(width, 1920);
        EXPECT_EQ(height, 1080);
        EXPECT_EQ(channels, 2);
        bool uniform = true;
        for (size_t i = 0; i < static_cast<size_t>(width) * height * 2; i += 2) {
            uniform = uniform && pixels[i] == texture.grey && pixels[i + 1] == texture.alpha;
        }
        EXPECT_TRUE(uniform) << texture.name;
        stbi_image_free(pixels);
    }
}

TEST_F(EmbeddedResourceTest, ShadersCompile) {
    // The test is skipped when the validator cannot be started at all.
    if (!Process::run("glslangValidator -v").started) {
        GTEST_SKIP() << "glslangValidator is not installed";
    }
    // The bootstrap part is completed with a `mainImage` that uses `iResolution` and `iChannel0`.
    // It compiles only if the part supplies those names.
    const std::string toyCode =
        "void mainImage(out vec4 fragColor, in vec2 fragCoord) {\n"
        "    fragColor = vec4(fragCoord / iResolution.xy, texture(iChannel0, fragCoord).r, 1.0);\n}\n";
    const std::pair<const char *, const char *> shaders[] = {
        {"_embedded/default.vs", "vert"},       {"_embedded/defaultPlain.vs", "vert"},
        {"_embedded/default.fs", "frag"},       {"_embedded/defaultPlain.fs", "frag"},
        {"_embedded/progressBar.fs", "frag"},   {"_embedded/shadertoyBootstrap.fs.part", "frag"},
        {"_embedded/defaultOutput.fs", "frag"}};
    for (const auto &shader : shaders) {
        const EmbeddedResource *source = get(shader.first);
        ASSERT_NE(source, nullptr) << shader.first;
        std::string text(reinterpret_cast<const char *>(source->getData()), source->getSize());
        // `rfind(..., 0) == 0` is a starts-with test: every shader must open with "#version 330
        // core".
        EXPECT_EQ(text.rfind("#version 330 core\n", 0), 0u) << shader.first;
        if (std::string(shader.first).find("shadertoy") != std::string::npos) {
            // The part must end in a newline so the appended code starts on its own line.
            EXPECT_EQ(text.back(), '\n');
            text += toyCode;
        }
        // The `vert` or `frag` extension tells glslangValidator which stage to compile the file
        // as.
        const std::string path = root + "/shader." + shader.second;
        writeFile(path, text);
        Process::Result result = Process::run("glslangValidator '<file>'", {{"<file>", path}});
        EXPECT_EQ(result.exitStatus, 0) << shader.first << "\n" << result.output;
    }
}

}  // namespace
