// Textures on real OpenGL: properties, the bind stack per unit and target, the default
// texture, uploads and the fallbacks for values outside the tables.
#include "support/GlTestFixture.h"
#include "support/GlTestProgram.h"
#include "support/TestSupport.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/TextureOpenGl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tex = std::unique_ptr<TextureOpenGl>;

// Makes a texture through the factory, sets its target before create, and uploads a 2 x 2 picture
// of zero bytes (16 bytes, four per pixel). EXPECT_TRUE only records a failed create, so the
// caller still gets the texture back.
Tex makeTexture(int32_t target = TEXTURE_TARGET_2D) {
    Tex texture(TextureOpenGl::newInstance());
    texture->setTargetType(target);
    const uint8_t pixels[4 * 4] = {};
    EXPECT_TRUE(texture->create(2, 2, pixels));
    return texture;
}

// Reads one parameter by binding the texture to GL_TEXTURE_2D on the active unit, so it works only
// for 2D textures. It leaves that binding at 0 rather than on the default texture, which is why
// tests check boundTexture before calling it.
GLint textureParameter(GLuint texture, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Each test starts with a fresh 2D texture installed as the default. TearDown clears the default
// before freeing that texture. When a test has already reset defaultTexture, as
// DeletedTexturesLeaveTheStackAndTheDefault does, the reset here does nothing.
class TextureTest : public GlTestFixture {
protected:
    void SetUp() override {
        GlTestFixture::SetUp();
        // Trace level keeps every log line that the tests search for in captured output.
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
        defaultTexture = makeTexture();
        Texture::setDefault(defaultTexture.get());
    }
    void TearDown() override {
        Texture::setDefault(nullptr);
        defaultTexture.reset();
        GlTestFixture::TearDown();
    }
    GLint defaultId() const { return static_cast<GLint>(defaultTexture->getId()); }

    Tex defaultTexture;
};

// Creating must leave no bind stack entry and must put unit 0 back on the default texture. The 2 x
// 2 base has a level 1 that is 1 wide, which shows the mipmap chain was built. The internal format
// defaults to GL_RGBA.
TEST_F(TextureTest, CreateWithDefaultsGivesClampedMipmappedRgba) {
    Tex texture = makeTexture();
    GLuint id = texture->getId();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(TextureOpenGl::getBindStackSize(), 0u);
    EXPECT_EQ(boundTexture(0), defaultId());
    EXPECT_EQ(textureParameter(id, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(id, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(id, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(textureParameter(id, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    // The texture is bound directly, outside its own bind stack, only to query levels 0 and 1.
    glBindTexture(GL_TEXTURE_2D, id);
    GLint internalFormat = 0;
    GLint level1Width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1Width);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(internalFormat, GL_RGBA);
    EXPECT_EQ(level1Width, 1) << "mipmaps were not generated";
}

// Units 0 to 3 hold the default and unit 4 holds nothing, so setting the default fills exactly
// four units and leaves GL_TEXTURE0 active.
TEST_F(TextureTest, DefaultTextureFillsEveryConfiguredUnit) {
    for (uint32_t unit = 0; unit < 4; unit++) {
        EXPECT_EQ(boundTexture(unit), defaultId()) << "unit " << unit;
    }
    EXPECT_EQ(boundTexture(4), 0);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);

    Tex other = makeTexture();
    // While other's entry is on the bind stack, setDefault is refused with a log line and unit 0
    // keeps the old default. Afterwards the entry is popped and the fixture's default is put back,
    // so TearDown runs as usual.
    other->bind(2);
    std::string log = captureStandardOutput([&] { Texture::setDefault(other.get()); });
    EXPECT_NE(log.find("Texture set as default, but texture bind stack is not empty"), std::string::npos) << log;
    EXPECT_EQ(boundTexture(0), defaultId());
    other->unbind(2);
    Texture::setDefault(defaultTexture.get());
}

// Units bound in one order and unbound in the same order (as materials and
// framebuffers do) must each end on the default texture; nested binds on one unit
// return to the outer texture.
TEST_F(TextureTest, UnbindReturnsEachUnitToWhatWasBoundThereBefore) {
    Tex a = makeTexture();
    Tex b = makeTexture();
    Tex c = makeTexture();
    // The stack now holds a on unit 3, then b and c on unit 0. Unbinding c puts b back on unit 0.
    // Unbinding a, the oldest entry, touches only unit 3, which falls back to the default while b
    // stays on unit 0.
    a->bind(3);
    b->bind(0);
    c->bind(0);
    EXPECT_EQ(boundTexture(0), static_cast<GLint>(c->getId()));
    c->unbind(0);
    EXPECT_EQ(boundTexture(0), static_cast<GLint>(b->getId()));
    a->unbind(3);
    EXPECT_EQ(boundTexture(3), defaultId());
    EXPECT_EQ(boundTexture(0), static_cast<GLint>(b->getId()));
    b->unbind(0);
    EXPECT_EQ(boundTexture(0), defaultId());
    EXPECT_EQ(TextureOpenGl::getBindStackSize(), 0u);
}

// Both textures go on unit 1 under different targets. After flat is unbound, unit 1's 2D target
// falls back to the default while its 1D array target still holds array. After array is unbound,
// that target is 0 because the default is a 2D texture. No GL error shows that each restore used
// its own entry's target.
TEST_F(TextureTest, UnbindRestoresWithTheRemainingEntrysOwnTarget) {
    Tex array = makeTexture(TEXTURE_TARGET_1D_ARRAY);
    Tex flat = makeTexture();
    array->bind(1);
    flat->bind(1);
    EXPECT_EQ(boundTexture(1, GL_TEXTURE_BINDING_1D_ARRAY), static_cast<GLint>(array->getId()));
    flat->unbind(1);
    EXPECT_EQ(boundTexture(1, GL_TEXTURE_BINDING_2D), defaultId());
    EXPECT_EQ(boundTexture(1, GL_TEXTURE_BINDING_1D_ARRAY), static_cast<GLint>(array->getId()));
    array->unbind(1);
    EXPECT_EQ(boundTexture(1, GL_TEXTURE_BINDING_1D_ARRAY), 0);
    EXPECT_EQ(boundTexture(1, GL_TEXTURE_BINDING_2D), defaultId());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// b was never bound, so unbind logs and removes nothing: a's single entry stays on unit 0 and unit
// 2 keeps the default.
TEST_F(TextureTest, UnbindWithoutBindPopsNothing) {
    Tex a = makeTexture();
    Tex b = makeTexture();
    a->bind(0);
    std::string log = captureStandardOutput([&] { b->unbind(2); });
    EXPECT_NE(log.find("Texture unbind without bind"), std::string::npos) << log;
    EXPECT_EQ(TextureOpenGl::getBindStackSize(), 1u);
    EXPECT_EQ(boundTexture(0), static_cast<GLint>(a->getId()));
    EXPECT_EQ(boundTexture(2), defaultId());
    a->unbind(0);
    EXPECT_EQ(TextureOpenGl::getBindStackSize(), 0u);
}

// Destroying a bound texture drops its stack entry, and destroying the default clears
// Texture::getDefault. With no default left, unbinding b leaves unit 1 with nothing bound.
TEST_F(TextureTest, DeletedTexturesLeaveTheStackAndTheDefault) {
    Tex a = makeTexture();
    a->bind(0);
    a.reset();
    EXPECT_EQ(TextureOpenGl::getBindStackSize(), 0u);
    defaultTexture.reset();
    EXPECT_EQ(Texture::getDefault(), nullptr);
    Tex b = makeTexture();
    b->bind(1);
    b->unbind(1);
    EXPECT_EQ(boundTexture(1), 0);
}

// Without create there is no GL texture, so update returns false, logs and pushes nothing onto the
// bind stack.
TEST_F(TextureTest, UpdateBeforeCreateIsRefused) {
    Tex texture(TextureOpenGl::newInstance());
    const uint8_t pixels[4] = {1, 2, 3, 4};
    std::string log = captureStandardOutput([&] { EXPECT_FALSE(texture->update(pixels)); });
    EXPECT_NE(log.find("Texture not generated, cannot update."), std::string::npos) << log;
    EXPECT_EQ(TextureOpenGl::getBindStackSize(), 0u);
}

// Rows of tightly packed RGB pixels with an odd width are not 4-byte aligned.
TEST_F(TextureTest, OddWidthRgbUploadAndUpdateKeepTheirRows) {
    // Rows here are 9 bytes. If they were padded to 4-byte alignment, row 1 would start at byte 12
    // and pixel 3 would read 50 instead of 40. The read-back has four bytes per pixel, so pixel p
    // starts at byte p * 4.
    Tex texture(TextureOpenGl::newInstance());
    texture->setFormat(TEXTURE_FORMAT_RGB);
    texture->setFilter(TEXTURE_FILTER_NEAREST);
    const uint8_t rows[2][9] = {{10, 11, 12, 20, 21, 22, 30, 31, 32}, {40, 41, 42, 50, 51, 52, 60, 61, 62}};
    ASSERT_TRUE(texture->create(3, 2, rows));
    std::vector<uint8_t> pixels = readTexturePixels(texture->getId(), 3, 2);
    EXPECT_EQ(pixels[3 * 4], 40);
    EXPECT_EQ(pixels[5 * 4 + 2], 62);

    const uint8_t updated[2][9] = {{1, 1, 1, 2, 2, 2, 3, 3, 3}, {4, 4, 4, 5, 5, 5, 6, 6, 6}};
    // The same holds for update: pixel 4 must read 5, whereas a 12-byte row stride would give 6.
    ASSERT_TRUE(texture->update(updated));
    pixels = readTexturePixels(texture->getId(), 3, 2);
    EXPECT_EQ(pixels[2 * 4], 3);
    EXPECT_EQ(pixels[4 * 4], 5);
}

// One level of a 2D texture read back as RGBA bytes.
struct Level {
    GLint width = 0;
    GLint height = 0;
    std::vector<uint8_t> rgba;
};

// Walks the levels from 0 until GL reports a zero width or height for a level that does not exist.
// For a 5 x 3 texture that gives 5 x 3, 2 x 1 and 1 x 1, and level 3 ends the loop. It leaves the
// active unit's 2D binding at 0.
std::vector<Level> readLevels(GLuint id) {
    std::vector<Level> levels;
    glBindTexture(GL_TEXTURE_2D, id);
    for (GLint level = 0;; level++) {
        Level read;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &read.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &read.height);
        if (read.width == 0 || read.height == 0) {
            break;
        }
        read.rgba.resize(static_cast<size_t>(read.width) * static_cast<size_t>(read.height) * 4);
        // Pack alignment 1 writes the rows back to back, matching the width * height * 4 bytes the
        // buffer was sized to.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, read.rgba.data());
        levels.push_back(read);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return levels;
}

// Empty pixels means create gets nullptr. A level whose expected rgba is empty has only its size
// checked.
struct MipChainCase {
    const char *name;
    int32_t format;
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;
    // Per level: its size and its RGBA pixels.
    std::vector<Level> expected;
};

// Pictures of one colour get their levels uploaded, storage without pixels its levels
// allocated, the others built by GL; the chain is the same either way, down to 1 x 1.
TEST_F(TextureTest, MipmappedPicturesGetTheirWholeChain) {
    const std::vector<uint8_t> red = {200, 10, 20, 255};
    // Concatenates count copies of one pixel; for example, repeat({9, 8, 7}, 7) is 21 bytes, one
    // RGB row of 7 pixels.
    auto repeat = [](std::vector<uint8_t> pixel, size_t count) {
        std::vector<uint8_t> pixels;
        for (size_t i = 0; i < count; i++) {
            pixels.insert(pixels.end(), pixel.begin(), pixel.end());
        }
        return pixels;
    };
    // Each level halves the size, rounding down but never below 1: 7 x 1 gives 3 x 1 then 1 x 1,
    // and 6 x 2 gives 3 x 1 then 1 x 1. RGB levels read back with alpha 255. In the third case
    // level 1 averages pairs, (200 + 200) / 2 = 200 and (200 + 0) / 2 = 100, and level 2 is 150,
    // which is the mean of either level.
    const MipChainCase cases[] = {
        {"one colour, odd size", TEXTURE_FORMAT_RGBA, 5, 3, repeat({10, 200, 30, 40}, 15),
         {{5, 3, repeat({10, 200, 30, 40}, 15)}, {2, 1, repeat({10, 200, 30, 40}, 2)}, {1, 1, {10, 200, 30, 40}}}},
        {"one colour, RGB rows of odd width", TEXTURE_FORMAT_RGB, 7, 1, repeat({9, 8, 7}, 7),
         {{7, 1, repeat({9, 8, 7, 255}, 7)}, {3, 1, repeat({9, 8, 7, 255}, 3)}, {1, 1, {9, 8, 7, 255}}}},
        {"only the last pixel differs", TEXTURE_FORMAT_RGBA, 4, 1, [&] {
             std::vector<uint8_t> pixels = repeat(red, 3);
             pixels.insert(pixels.end(), {0, 10, 20, 255});
             return pixels;
         }(),
         {{4, 1, {}}, {2, 1, {200, 10, 20, 255, 100, 10, 20, 255}}, {1, 1, {150, 10, 20, 255}}}},
        {"no pixels, storage only", TEXTURE_FORMAT_RGBA, 6, 2, {}, {{6, 2, {}}, {3, 1, {}}, {1, 1, {}}}},
    };
    for (const MipChainCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tex texture(TextureOpenGl::newInstance());
        texture->setFormat(c.format);
        // The storage-only case passes nullptr here.
        ASSERT_TRUE(texture->create(c.width, c.height, c.pixels.empty() ? nullptr : c.pixels.data()));
        std::vector<Level> levels = readLevels(texture->getId());
        ASSERT_EQ(levels.size(), c.expected.size());
        for (size_t level = 0; level < levels.size(); level++) {
            EXPECT_EQ(levels[level].width, c.expected[level].width) << "level " << level;
            EXPECT_EQ(levels[level].height, c.expected[level].height) << "level " << level;
            if (!c.expected[level].rgba.empty()) {
                EXPECT_EQ(levels[level].rgba, c.expected[level].rgba) << "level " << level;
            }
        }
    }
}

struct OneColourCase {
    const char *name;
    int32_t format;
    int32_t filter;
    int32_t width;
    int32_t height;
    // RGBA as read back, per level, or none when the texture is refused.
    std::vector<uint8_t> expected;
    size_t levels;
};

// A texture of one colour is filled from bands of rows: every pixel of every level it
// has gets the colour, bands wider than the picture's rows or not (the 300 x 300 level
// 0 takes two bands, its smaller levels one), and formats the colour does not fit are
// refused.
TEST_F(TextureTest, OneColourTexturesAreFilledAtEveryLevel) {
    // 300 x 300 with mipmaps gives 300, 150, 75, 37, 18, 9, 4, 2 and 1, hence 9 levels. Linear
    // filtering gives only level 0, and RGB reads back with alpha 255.
    const std::array<uint8_t, 4> colour = {12, 34, 56, 78};
    const OneColourCase cases[] = {
        {"mipmapped RGBA in two bands", TEXTURE_FORMAT_RGBA, TEXTURE_FILTER_MIPMAP, 300, 300, {12, 34, 56, 78}, 9},
        {"linear RGB of odd width", TEXTURE_FORMAT_RGB, TEXTURE_FILTER_LINEAR, 7, 3, {12, 34, 56, 255}, 1},
        {"depth is no colour", TEXTURE_FORMAT_DEPTH_COMPONENT, TEXTURE_FILTER_LINEAR, 4, 4, {}, 0},
    };
    for (const OneColourCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tex texture(TextureOpenGl::newInstance());
        texture->setFormat(c.format);
        texture->setFilter(c.filter);
        if (c.expected.empty()) {
            // The refusal's log is captured and dropped; only the false result is checked.
            captureStandardOutput([&] { EXPECT_FALSE(texture->createOneColour(c.width, c.height, colour)); });
            continue;
        }
        ASSERT_TRUE(texture->createOneColour(c.width, c.height, colour));
        std::vector<Level> levels = readLevels(texture->getId());
        ASSERT_EQ(levels.size(), c.levels);
        for (size_t level = 0; level < levels.size(); level++) {
            const std::vector<uint8_t> &rgba = levels[level].rgba;
            ASSERT_FALSE(rgba.empty());
            // Every four-byte pixel of every level is compared with the expected colour, and the
            // test stops at the first mismatch.
            for (size_t offset = 0; offset < rgba.size(); offset += 4) {
                ASSERT_TRUE(std::equal(c.expected.begin(), c.expected.end(), rgba.begin() + offset))
                    << "level " << level << ", byte " << offset;
            }
        }
    }
}

// set puts one out-of-table value on a fresh texture. After create, parameter is read back and
// compared with expectedParameter.
struct UnknownValueCase {
    const char *name;
    std::function<void(TextureOpenGl &)> set;
    const char *message;
    GLenum parameter;
    GLint expectedParameter;
};

// Values outside the tables are logged; the texture is still made, with the GL
// defaults or the documented fallback.
TEST_F(TextureTest, UnknownPropertyValuesAreLoggedAndFallBack) {
    // Filter 7 leaves GL's initial minification filter, and wrap 9 leaves GL's initial GL_REPEAT.
    // The other three cases keep the clamp-to-edge wrap. Because textureParameter reads through
    // GL_TEXTURE_2D, passing the unknown-target case also requires the texture to have been made
    // as a 2D texture.
    const UnknownValueCase cases[] = {
        {"filter", [](TextureOpenGl &t) { t.setFilter(7); }, "Unknown filter property. filter:7",
         GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR},
        {"wrap", [](TextureOpenGl &t) { t.setWrap(9); }, "Unknown wrap property. wrap:9", GL_TEXTURE_WRAP_S,
         GL_REPEAT},
        {"format", [](TextureOpenGl &t) { t.setFormat(9); }, "Unknown format property. format:9",
         GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
        {"target", [](TextureOpenGl &t) { t.setTargetType(5); }, "Unknown texture target type. targetType:5",
         GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
        {"data type", [](TextureOpenGl &t) { t.setDataType(3); }, "Unknown texture data type. dataType:3",
         GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
    };
    for (const UnknownValueCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tex texture(TextureOpenGl::newInstance());
        c.set(*texture);
        const uint8_t pixels[4 * 4] = {};
        bool created = false;
        std::string log = captureStandardOutput([&] { created = texture->create(2, 2, pixels); });
        EXPECT_TRUE(created);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(textureParameter(texture->getId(), c.parameter), c.expectedParameter);
        // Every case, even one with a bad value, must leave the bind stack empty after create.
        EXPECT_EQ(TextureOpenGl::getBindStackSize(), 0u);
    }
}

}  // namespace
