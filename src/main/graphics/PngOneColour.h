// Tells a PNG picture of one colour while it inflates, a row at a time, without
// decoding it: a 1920 x 1080 picture decodes into 16 MB of fresh memory (the inflated
// rows, then RGBA), where this keeps two rows. The engine's own default texture is such
// a picture, and a texture of one colour is filled from a few rows of it. The pictures
// of one colour compiled into the engine are known by their bytes, without inflating.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

struct PngOneColour {
    int width = 0;
    int height = 0;
    // 8-bit RGBA, as the decoder gives every picture.
    std::array<uint8_t, 4> rgba{};
};

// The picture's size and colour when every pixel has the same colour. None for any other
// picture and for anything this does not read: palette, 16-bit, low bit depth and
// interlaced pictures, a transparency chunk, an unknown critical chunk, a damaged or
// truncated file. The full decoder takes those, and tells the errors.
std::optional<PngOneColour> scanOneColourPng(const uint8_t *data, size_t size);

// The size and colour of a picture of one colour that the engine carries compiled in,
// told by its bytes alone (any file with the same bytes); none for any other bytes.
std::optional<PngOneColour> findKnownOneColourPng(const uint8_t *data, size_t size);
