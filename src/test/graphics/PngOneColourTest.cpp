// The scan for pictures of one colour, against PNG files built here byte by byte (every
// row filter, every 8-bit colour type) and against stb's own decode of the same bytes:
// what the scan takes must be exactly what the decoder gives, and whatever it does not
// read is left to the decoder.
#include "graphics/PngOneColour.h"
#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void appendBigEndian(Bytes &out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void appendChunk(Bytes &out, const char *type, const Bytes &content) {
    appendBigEndian(out, static_cast<uint32_t>(content.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), content.begin(), content.end());
    out.insert(out.end(), typed.begin(), typed.end());
    appendBigEndian(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

int paethPredictor(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return left;
    }
    return toUp <= toUpLeft ? up : upLeft;
}

// Filters a row with the given PNG filter type against the row above.
Bytes filterRow(uint8_t filter, const Bytes &row, const Bytes &above, size_t pixelBytes) {
    Bytes out{filter};
    for (size_t i = 0; i < row.size(); i++) {
        const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
        const int upLeft = i >= pixelBytes ? above[i - pixelBytes] : 0;
        int predicted = 0;
        switch (filter) {
        case 1: predicted = left; break;
        case 2: predicted = above[i]; break;
        case 3: predicted = (left + above[i]) / 2; break;
        case 4: predicted = paethPredictor(left, above[i], upLeft); break;
        default: break;
        }
        out.push_back(static_cast<uint8_t>(row[i] - predicted));
    }
    return out;
}

struct Picture {
    int width = 1;
    int height = 1;
    uint8_t colourType = 6;
    int channels = 4;
    Bytes pixel{1, 2, 3, 4};
    // Row filters, used in turn.
    Bytes filters{0};
    // Changes the pixels before filtering (x, y from the top, channel bytes).
    std::function<void(Bytes &)> alter;
    // Changes the inflated stream (filter bytes and rows) before compression.
    std::function<void(Bytes &)> alterStream;
    uint8_t depth = 8;
    uint8_t interlace = 0;
    // Extra chunks between the header and the data.
    std::vector<std::pair<const char *, Bytes>> chunks;
    bool end = true;
};

Bytes buildPng(const Picture &picture) {
    const size_t pixelBytes = static_cast<size_t>(picture.channels);
    const size_t rowBytes = static_cast<size_t>(picture.width) * pixelBytes;
    Bytes pixels;
    for (int i = 0; i < picture.width * picture.height; i++) {
        pixels.insert(pixels.end(), picture.pixel.begin(), picture.pixel.end());
    }
    if (picture.alter) {
        picture.alter(pixels);
    }
    Bytes stream;
    Bytes above(rowBytes, 0);
    for (int y = 0; y < picture.height; y++) {
        Bytes row(pixels.begin() + static_cast<long>(y * rowBytes), pixels.begin() + static_cast<long>((y + 1) * rowBytes));
        Bytes filtered = filterRow(picture.filters[static_cast<size_t>(y) % picture.filters.size()], row, above, pixelBytes);
        stream.insert(stream.end(), filtered.begin(), filtered.end());
        above = row;
    }
    if (picture.alterStream) {
        picture.alterStream(stream);
    }
    uLongf compressedSize = compressBound(static_cast<uLong>(stream.size()));
    Bytes compressed(compressedSize);
    EXPECT_EQ(compress2(compressed.data(), &compressedSize, stream.data(), static_cast<uLong>(stream.size()), 9), Z_OK);
    compressed.resize(compressedSize);

    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    appendBigEndian(header, static_cast<uint32_t>(picture.width));
    appendBigEndian(header, static_cast<uint32_t>(picture.height));
    header.insert(header.end(), {picture.depth, picture.colourType, 0, 0, picture.interlace});
    appendChunk(png, "IHDR", header);
    for (const auto &chunk : picture.chunks) {
        appendChunk(png, chunk.first, chunk.second);
    }
    // Split in two data chunks, as encoders do for large pictures.
    const size_t half = compressed.size() / 2;
    appendChunk(png, "IDAT", Bytes(compressed.begin(), compressed.begin() + static_cast<long>(half)));
    appendChunk(png, "IDAT", Bytes(compressed.begin() + static_cast<long>(half), compressed.end()));
    if (picture.end) {
        appendChunk(png, "IEND", {});
    }
    return png;
}

// stb's RGBA decode of the bytes, or none when it fails.
std::optional<Bytes> decodeWithStb(const Bytes &png, int &width, int &height) {
    int channels = 0;
    stbi_uc *pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
    if (!pixels) {
        return std::nullopt;
    }
    Bytes rgba(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(pixels);
    return rgba;
}

struct ScanCase {
    const char *name;
    Picture picture;
    // The RGBA colour the scan must find; none when it must leave the picture to the
    // decoder.
    std::optional<std::array<uint8_t, 4>> colour;
    // Whether the decoder reads the file (the scan's "none" for a damaged file is then
    // the decoder's error to tell).
    bool decodes = true;
};

Picture picture(int width, int height, uint8_t colourType, Bytes pixel, Bytes filters) {
    Picture made;
    made.width = width;
    made.height = height;
    made.colourType = colourType;
    made.pixel = pixel;
    made.channels = static_cast<int>(pixel.size());
    made.filters = filters;
    return made;
}

template <class F> Picture with(Picture made, F change) {
    change(made);
    return made;
}

// Pixel bytes of the picture at (x, y) from the top.
std::function<void(Bytes &)> setPixel(int width, int channels, int x, int y, uint8_t value) {
    return [=](Bytes &pixels) { pixels[static_cast<size_t>((y * width + x) * channels)] = value; };
}

const Bytes ALL_FILTERS = {0, 1, 2, 3, 4};

std::vector<ScanCase> scanCases() {
    const Picture rgba = picture(9, 7, 6, {200, 100, 50, 25}, ALL_FILTERS);
    return {
        {"RGBA, every filter", rgba, std::array<uint8_t, 4>{200, 100, 50, 25}},
        {"RGB, every filter", picture(5, 6, 2, {7, 8, 9}, ALL_FILTERS), std::array<uint8_t, 4>{7, 8, 9, 255}},
        {"grey and alpha, every filter", picture(3, 5, 4, {90, 30}, ALL_FILTERS),
         std::array<uint8_t, 4>{90, 90, 90, 30}},
        {"grey, Paeth only", picture(4, 4, 0, {255}, {4}), std::array<uint8_t, 4>{255, 255, 255, 255}},
        {"one pixel", picture(1, 1, 6, {1, 2, 3, 4}, {3}), std::array<uint8_t, 4>{1, 2, 3, 4}},
        {"last pixel differs", with(rgba, [](Picture &p) { p.alter = setPixel(9, 4, 8, 6, 201); }), std::nullopt},
        {"a middle row differs", with(rgba, [](Picture &p) { p.alter = setPixel(9, 4, 0, 3, 0); }), std::nullopt},
        {"palette", with(picture(2, 2, 3, {0}, {0}), [](Picture &p) { p.chunks = {{"PLTE", {10, 20, 30}}}; }),
         std::nullopt},
        {"transparent colour", with(picture(2, 2, 2, {7, 8, 9}, {0}),
                                    [](Picture &p) { p.chunks = {{"tRNS", {0, 7, 0, 8, 0, 9}}}; }),
         std::nullopt},
        {"16-bit", with(picture(2, 2, 0, {1, 2}, {0}), [](Picture &p) {
             p.depth = 16;
             p.channels = 2;
         }),
         std::nullopt},
        {"interlaced", with(picture(1, 1, 0, {5}, {0}), [](Picture &p) { p.interlace = 1; }), std::nullopt},
        {"unknown critical chunk", with(rgba, [](Picture &p) { p.chunks = {{"ABCD", {1}}}; }), std::nullopt, false},
        {"ancillary chunk is skipped", with(rgba, [](Picture &p) { p.chunks = {{"gAMA", {0, 0, 0xb1, 0x8f}}}; }),
         std::array<uint8_t, 4>{200, 100, 50, 25}},
        {"bad filter type", with(rgba, [](Picture &p) { p.alterStream = [](Bytes &s) { s[0] = 5; }; }), std::nullopt,
         false},
        {"a row short", with(rgba, [](Picture &p) { p.alterStream = [](Bytes &s) { s.resize(s.size() - 1); }; }),
         std::nullopt, false},
        {"bytes past the last row",
         with(rgba, [](Picture &p) { p.alterStream = [](Bytes &s) { s.insert(s.end(), 37, 0); }; }),
         std::nullopt},
        {"no end chunk", with(rgba, [](Picture &p) { p.end = false; }), std::nullopt, false},
    };
}

TEST(PngOneColourTest, ScanTakesExactlyThePicturesOfOneColourTheDecoderReads) {
    for (const ScanCase &c : scanCases()) {
        SCOPED_TRACE(c.name);
        const Bytes png = buildPng(c.picture);
        std::optional<PngOneColour> found = scanOneColourPng(png.data(), png.size());
        int width = 0;
        int height = 0;
        std::optional<Bytes> decoded = decodeWithStb(png, width, height);
        if (c.decodes) {
            ASSERT_TRUE(decoded.has_value()) << stbi_failure_reason();
        }
        if (!c.colour) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->rgba, *c.colour);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(found->width, width);
        EXPECT_EQ(found->height, height);
        for (size_t offset = 0; offset < decoded->size(); offset += 4) {
            ASSERT_TRUE(std::equal(found->rgba.begin(), found->rgba.end(), decoded->begin() + static_cast<long>(offset)))
                << "pixel " << offset / 4;
        }
    }
}

// A file cut anywhere is never taken: the decoder tells what is wrong with it.
TEST(PngOneColourTest, TruncatedFilesAreLeftToTheDecoder) {
    const Bytes png = buildPng(picture(16, 16, 6, {1, 2, 3, 4}, ALL_FILTERS));
    ASSERT_TRUE(scanOneColourPng(png.data(), png.size()).has_value());
    for (size_t size = 0; size < png.size(); size++) {
        EXPECT_FALSE(scanOneColourPng(png.data(), size).has_value()) << "cut at " << size;
    }
    EXPECT_FALSE(scanOneColourPng(nullptr, 0).has_value());
}

Bytes readBytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

const std::string COMPILED_IN = std::string(engineSourceDir) + "/src/main/resources/_embedded/";

// The engine's own default picture is white, and its size is the decoder's; it is
// known by its bytes, so that no start inflates it.
TEST(PngOneColourTest, CompiledInDefaultPictureIsWhiteAndKnownWithoutInflating) {
    const Bytes png = readBytes(COMPILED_IN + "defaultWhite.png");
    ASSERT_FALSE(png.empty());
    std::optional<PngOneColour> found = scanOneColourPng(png.data(), png.size());
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->width, 1920);
    EXPECT_EQ(found->height, 1080);
    EXPECT_EQ(found->rgba, (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_TRUE(findKnownOneColourPng(png.data(), png.size()).has_value());
}

// Every compiled-in picture that is known is known as the scan finds it; the same
// bytes with one changed, or cut short, are not known.
TEST(PngOneColourTest, KnownPicturesAreThoseTheScanFindsAndNothingElse) {
    int knownCount = 0;
    for (const auto &entry : std::filesystem::directory_iterator(COMPILED_IN)) {
        if (entry.path().extension() != ".png") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        Bytes png = readBytes(entry.path().string());
        ASSERT_FALSE(png.empty());
        std::optional<PngOneColour> known = findKnownOneColourPng(png.data(), png.size());
        if (known) {
            knownCount++;
            std::optional<PngOneColour> found = scanOneColourPng(png.data(), png.size());
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(known->width, found->width);
            EXPECT_EQ(known->height, found->height);
            EXPECT_EQ(known->rgba, found->rgba);
        }
        EXPECT_FALSE(findKnownOneColourPng(png.data(), png.size() - 1).has_value());
        png[png.size() / 2] ^= 1;
        EXPECT_FALSE(findKnownOneColourPng(png.data(), png.size()).has_value());
    }
    EXPECT_GE(knownCount, 1);
    EXPECT_FALSE(findKnownOneColourPng(nullptr, 0).has_value());
}

}  // namespace
