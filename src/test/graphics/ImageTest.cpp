// PNG images on real OpenGL: writing and reading back, reloads that replace the
// picture in the same texture, damaged files that keep the last good picture.
#include "support/GlTestFixture.h"
#include "support/GlTestProgram.h"
#include "support/TestSupport.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/ImageStb.h"
#include "graphics/TextureOpenGl.h"
#include "io/EmbeddedResourceManager.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh ScratchDirectory, and directory caches its path so that path() can build
// file names inside it.
class ImageTest : public GlTestFixture {
protected:
    void SetUp() override {
        GlTestFixture::SetUp();
        // Trace level keeps DEBUG lines in the output; CompiledInWhiteImageLoadsQuietly expects to
        // find them in what it captures.
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
        scratch = std::make_unique<ScratchDirectory>();
        directory = scratch->path();
    }
    void TearDown() override {
        // Teardown undoes SetUp in reverse order: the scratch directory goes first, then the GL
        // fixture.
        scratch.reset();
        GlTestFixture::TearDown();
    }
    // Every file a test writes or reads is named through this, so it lands in the scratch
    // directory.
    std::string path(const std::string &name) const { return (directory / name).string(); }

    // Writes a width x height RGB picture whose pixel (x, y) from the bottom is
    // (base + x, base + y, base).
    bool writePicture(const std::string &file, int width, int height, uint8_t base) {
        // Rows are pushed from y = 0 upward at three bytes per pixel. For width 3, height 2 and
        // base 100, the bytes begin 100,100,100 101,100,100 102,100,100, and the row y = 1 repeats
        // them with green 101.
        std::vector<uint8_t> rgb;
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                // The cast wraps modulo 256. The tests keep base plus size small (at most 90 + 8),
                // so no value wraps.
                rgb.push_back(static_cast<uint8_t>(base + x));
                rgb.push_back(static_cast<uint8_t>(base + y));
                rgb.push_back(base);
            }
        }
        // newInstance can return null, as the .jpg case below shows, so the result is checked
        // before write is called.
        std::unique_ptr<ImageStb> writer(ImageStb::newInstance(file));
        return writer && writer->write(width, height, 3, rgb.data());
    }

    // Reads the texture back from GL and checks every pixel against writePicture's pattern. Alpha
    // is expected to be 255 even though the file holds only RGB.
    static void expectPicture(const Image &image, int width, int height, uint8_t base) {
        // An ASSERT inside a void helper returns only from the helper. The calling test keeps
        // running, but the failure is recorded.
        ASSERT_EQ(image.getWidth(), width);
        ASSERT_EQ(image.getHeight(), height);
        // getTexture returns the generic Texture type. The cast reaches the GL id and yields null
        // if the image holds no GL texture.
        auto *texture = dynamic_cast<TextureOpenGl *>(image.getTexture());
        ASSERT_NE(texture, nullptr);
        std::vector<uint8_t> rgba = readTexturePixels(texture->getId(), width, height);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                // Pixels are read row by row from the start, four bytes each. For width 3, pixel
                // (2, 1) starts at (1 * 3 + 2) * 4 = 20.
                const uint8_t *p = &rgba[static_cast<size_t>(y * width + x) * 4];
                EXPECT_EQ(p[0], base + x) << x << "," << y;
                EXPECT_EQ(p[1], base + y) << x << "," << y;
                EXPECT_EQ(p[2], base) << x << "," << y;
                EXPECT_EQ(p[3], 255) << x << "," << y;
            }
        }
    }

    // Also the working directory, where screenshots land.
    std::unique_ptr<ScratchDirectory> scratch;
    fs::path directory;
};

// Rows written bottom row first (as GL reads them) come back in the same order.
TEST_F(ImageTest, WrittenPngReadsBackInGlRowOrder) {
    ASSERT_TRUE(writePicture(path("a.png"), 3, 2, 100));
    std::unique_ptr<ImageStb> image(ImageStb::newInstance(path("a.png")));
    ASSERT_NE(image, nullptr);
    // The load's output is captured so that both the message text and its INFO level can be
    // checked.
    std::string log = captureStandardOutput([&] { EXPECT_TRUE(image->load(false)); });
    EXPECT_NE(log.find("Loaded image. file:'" + path("a.png") + "' width:3, height:2"), std::string::npos) << log;
    EXPECT_NE(log.find("INFO"), std::string::npos) << log;
    expectPicture(*image, 3, 2, 100);
    // Every texture bind made during the load has been popped again.
    EXPECT_EQ(TextureOpenGl::getBindStackSize(), 0u);
}

TEST_F(ImageTest, ReplacedFileReloadsIntoTheSameTexture) {
    ASSERT_TRUE(writePicture(path("b.png"), 2, 2, 10));
    std::unique_ptr<ImageStb> image(ImageStb::newInstance(path("b.png")));
    ASSERT_TRUE(image->load(false));
    // Kept so the pointer can be compared after the file is replaced and reloaded.
    Texture *texture = image->getTexture();

    // The new picture differs in size and base, so the reload must resize and refill the same
    // texture object.
    ASSERT_TRUE(writePicture(path("b.png"), 5, 3, 50));
    ASSERT_TRUE(image->load(false));
    EXPECT_EQ(image->getTexture(), texture);
    expectPicture(*image, 5, 3, 50);
}

TEST_F(ImageTest, DamagedFileKeepsTheLastGoodPicture) {
    ASSERT_TRUE(writePicture(path("c.png"), 4, 4, 20));
    std::unique_ptr<ImageStb> image(ImageStb::newInstance(path("c.png")));
    ASSERT_TRUE(image->load(false));
    // The GL name is recorded so that each failed load below can be checked against it.
    GLuint id = dynamic_cast<TextureOpenGl *>(image->getTexture())->getId();

    // A valid PNG of another size and base goes to a separate file, giving real PNG bytes to cut
    // up. c.png keeps its 4x4 picture until it is overwritten below.
    ASSERT_TRUE(writePicture(path("d.png"), 9, 9, 90));
    std::ifstream in(path("d.png"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Three damaged forms: the first half of a PNG, only its first 20 bytes, and plain text.
    const std::vector<std::vector<char>> damaged = {
        std::vector<char>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)),
        std::vector<char>(bytes.begin(), bytes.begin() + 20),
        std::vector<char>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'},
    };
    for (const std::vector<char> &content : damaged) {
        // trunc replaces c.png's whole content. The temporary stream closes at the end of the
        // statement, before load reads the file.
        std::ofstream(path("c.png"), std::ios::binary | std::ios::trunc).write(content.data(),
                                                                                static_cast<long>(content.size()));
        std::string log = captureStandardOutput([&] { EXPECT_FALSE(image->load(false)); });
        EXPECT_NE(log.find("Could not decode image. file:'" + path("c.png") + "'"), std::string::npos) << log;
        EXPECT_EQ(dynamic_cast<TextureOpenGl *>(image->getTexture())->getId(), id);
        // After each failed load the image still reports 4x4 with base 20, not the 9x9 picture
        // whose bytes were written.
        expectPicture(*image, 4, 4, 20);
    }
}

TEST_F(ImageTest, OnlyPngNamesAreImagesWhateverTheirCase) {
    ASSERT_TRUE(writePicture(path("upper.PNG"), 2, 1, 0));
    std::unique_ptr<ImageStb> upper(ImageStb::newInstance(path("upper.PNG")));
    ASSERT_NE(upper, nullptr);
    // The upper-case extension is accepted by newInstance and loads like a lower-case one.
    EXPECT_TRUE(upper->load(false));

    std::ofstream(path("photo.jpg")) << "jpeg";
    // A .jpg name is refused by name alone, and the empty log shows the refusal is silent.
    std::string log = captureStandardOutput([&] { EXPECT_EQ(ImageStb::newInstance(path("photo.jpg")), nullptr); });
    EXPECT_EQ(log, "");
}

TEST_F(ImageTest, WriteRefusesDirectoriesAndBadInput) {
    // A directory with a PNG name passes newInstance's name check, but write refuses it because it
    // is not a file.
    fs::create_directory(path("folder.png"));
    std::unique_ptr<ImageStb> folder(ImageStb::newInstance(path("folder.png")));
    const uint8_t pixel[3] = {1, 2, 3};
    std::string log = captureStandardOutput([&] { EXPECT_FALSE(folder->write(1, 1, 3, pixel)); });
    EXPECT_NE(log.find("Could not write image. Not a file."), std::string::npos) << log;

    std::unique_ptr<ImageStb> image(ImageStb::newInstance(path("e.png")));
    // Each triple has exactly one bad value: zero width, negative height, or five channels.
    for (auto [width, height, channels] : {std::tuple{0, 1, 3}, std::tuple{1, -2, 3}, std::tuple{1, 1, 5}}) {
        log = captureStandardOutput([&] { EXPECT_FALSE(image->write(width, height, channels, pixel)); });
        EXPECT_NE(log.find("Could not write image. file:"), std::string::npos) << log;
    }
    // None of the refused writes leaves a file behind.
    EXPECT_FALSE(fs::exists(path("e.png")));
}

TEST_F(ImageTest, MissingFileIsAFailedLoad) {
    std::unique_ptr<ImageStb> image(ImageStb::newInstance(path("missing.png")));
    std::string log = captureStandardOutput([&] { EXPECT_FALSE(image->load(false)); });
    EXPECT_NE(log.find("Not a file. file:'" + path("missing.png") + "'"), std::string::npos) << log;
    // A failed first load creates no texture at all.
    EXPECT_EQ(image->getTexture(), nullptr);
}

TEST_F(ImageTest, ManagerCreatesUnloadedImagesOnlyForExistingFiles) {
    // The manager is a singleton whose entries outlive the test, so the test ends by clearing it.
    MemoryManager<Image> &images = MemoryManager<Image>::getInstance();
    EXPECT_EQ(images.getName(), "Image");
    // A name with no file behind it yields null and adds no entry.
    EXPECT_EQ(images.getResource(path("absent.png"), false), nullptr);
    EXPECT_TRUE(images.getResources().empty());

    ASSERT_TRUE(writePicture(path("managed.png"), 2, 2, 7));
    Image *image = images.getResource(path("managed.png"), false);
    ASSERT_NE(dynamic_cast<ImageStb *>(image), nullptr);
    // With false, the image is created but not loaded, so it has no texture yet.
    EXPECT_EQ(image->getTexture(), nullptr);
    // A second request for the same name returns the cached object.
    EXPECT_EQ(images.getResource(path("managed.png"), false), image);
    ASSERT_TRUE(image->load(false));
    expectPicture(*image, 2, 2, 7);
    images.clear();
}

TEST_F(ImageTest, CompiledInWhiteImageLoadsQuietly) {
    // Registering the compiled-in resources lets the "_embedded/" name resolve.
    addEmbeddedResources(EmbeddedResourceManager::getInstance());
    std::unique_ptr<ImageStb> image(ImageStb::newInstance("_embedded/defaultWhite.png"));
    ASSERT_NE(image, nullptr);
    std::string log = captureStandardOutput([&] { EXPECT_TRUE(image->load(false)); });
    // The embedded image logs its load at DEBUG only, where a file load logs at INFO.
    EXPECT_NE(log.find("DEBUG"), std::string::npos) << log;
    EXPECT_EQ(log.find("INFO"), std::string::npos) << log;
    EXPECT_EQ(image->getWidth(), 1920);
    EXPECT_EQ(image->getHeight(), 1080);
    std::vector<uint8_t> rgba =
        readTexturePixels(dynamic_cast<TextureOpenGl *>(image->getTexture())->getId(), 1920, 1080);
    // The first byte is the red of the first pixel and the last byte is the alpha of the last
    // pixel; both are 255 in white.
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[rgba.size() - 1], 255);
}

// A decode started ahead of the load is taken only while the file still holds the
// bytes it decoded; a newer file is decoded again.
TEST_F(ImageTest, DecodeStartedAheadGivesWayToANewerFile) {
    ASSERT_TRUE(writePicture(path("ahead.png"), 2, 2, 10));
    std::unique_ptr<ImageStb> image(ImageStb::newInstance(path("ahead.png")));
    ASSERT_NE(image, nullptr);
    // The decode starts before load; load takes its result because the file has not changed.
    image->startDecoding();
    ASSERT_TRUE(image->load(false));
    expectPicture(*image, 2, 2, 10);

    image->startDecoding();
    // The file changes after the decode started, so load must decode again and show 3x2 with base
    // 50.
    ASSERT_TRUE(writePicture(path("ahead.png"), 3, 2, 50));
    ASSERT_TRUE(image->load(false));
    expectPicture(*image, 3, 2, 50);
}

// The screenshot is written relative to the working directory, top row first.
TEST_F(ImageTest, ScreenshotWritesTheWindowAsAPng) {
    // Scissoring is off so that this clear fills the whole window blue.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // Only the bottom row (GL y = 0) is then cleared red.
    glScissor(0, 0, 64, 1);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    ASSERT_TRUE(GraphicsOpenGl::getInstance().takeScreenshot(&window()));

    std::vector<fs::path> files;
    // The scratch directory is also the working directory, so the screenshot should be the only
    // file in it.
    for (const auto &entry : fs::directory_iterator(directory)) {
        files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u);
    // rfind at position 0 checks only the prefix.
    EXPECT_EQ(files[0].filename().string().rfind("screenshot_", 0), 0u) << files[0];
    int width = 0;
    int height = 0;
    int channels = 0;
    // Flipping is turned off so stbi returns rows in file order, top row first.
    stbi_set_flip_vertically_on_load(0);
    stbi_uc *pixels = stbi_load(files[0].c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    EXPECT_EQ(channels, 3);
    const stbi_uc *top = pixels;
    // Row 63 of 64 starts at 63 * 64 * 3 = 12096 bytes.
    const stbi_uc *bottom = pixels + static_cast<size_t>(63 * 64 * 3);
    // A blue top row and a red bottom row show the screenshot is written top row first, the
    // reverse of GL's order.
    EXPECT_EQ(top[2], 255) << "top row should be blue";
    EXPECT_EQ(bottom[0], 255) << "bottom row should be red";
    EXPECT_EQ(bottom[2], 0);
    stbi_image_free(pixels);
}

}  // namespace
