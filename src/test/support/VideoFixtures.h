// The small Ogg files the video tests decode (made with ffmpeg, committed beside the
// tests) and readers of the frame number that frames.ogv paints into every picture.
//
// frames.ogv: 64 x 48, 10 fps, 30 frames. Rows 0-15 from the top hold eight bars of 8
// pixels, bar i white when bit i of the frame number is set; rows 16-31 are grey;
// rows 32-47 are red (x < 21), green (x < 43) and blue.
// frames25.ogv: the same pictures at 25 fps, 75 frames (3 s), made with
//   ffmpeg -f lavfi -i "color=c=black:s=64x48:r=25:d=3,format=rgb24" -vf "geq=r='..':g='..':b='..',
//   format=yuv420p" -c:v libtheora -q:v 8
// where each of r, g and b is the bit (mod(floor(N/pow(2,floor(X/8))),2)*255) for Y < 16,
// 128 for Y < 32, and 255 or 0 for the colour blocks below.
#pragma once

#include "support/BuildPaths.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline std::string videoFixture(const std::string &name) {
    return std::string(engineSourceDir) + "/src/test/graphics/video/fixtures/" + name;
}

constexpr int FRAMES_WIDTH = 64;
constexpr int FRAMES_HEIGHT = 48;

// The frame number painted in a picture given bottom row first with `channels` bytes
// per pixel.
inline int paintedFrameNumber(const uint8_t *pixels, int channels) {
    const int glRow = FRAMES_HEIGHT - 1 - 8;
    int number = 0;
    for (int bit = 0; bit < 8; bit++) {
        const uint8_t *pixel = pixels + (static_cast<size_t>(glRow) * FRAMES_WIDTH + bit * 8 + 4) * channels;
        if (pixel[0] > 128) {
            number |= 1 << bit;
        }
    }
    return number;
}

// odd.ogv: one 161 x 91 picture of 8-row light and dark bands, reddish on the left and
// bluish on the right, in a 176 x 96 coded frame; odd-frame0.yuv is ffmpeg's decode of
// it as planar 4:2:0 (luma, then 81 x 46 Cb, then Cr).
constexpr int ODD_WIDTH = 161;
constexpr int ODD_HEIGHT = 91;
constexpr int ODD_CHROMA_WIDTH = 81;
constexpr int ODD_CHROMA_HEIGHT = 46;

struct Rgb8 {
    int r, g, b;
};
// BT.601 limited range to RGB in single precision, each component truncated and
// clamped: the conversion every RGB frame must match.
Rgb8 bt601ToRgb(uint8_t y, uint8_t cb, uint8_t cr);
// The RGB of picture pixel (x, y), counted from the top, of a planar 4:2:0 picture.
Rgb8 yuv420PixelToRgb(const std::vector<uint8_t> &planes, int width, int height, int x, int y);

std::vector<uint8_t> readFileBytes(const std::string &path);
void writeFileBytes(const std::string &path, const std::vector<uint8_t> &bytes);
// The file with its Theora identification header (the first page's packet) changed by
// `patch`, and the page's checksum rewritten.
std::vector<uint8_t> withIdentificationHeader(const std::vector<uint8_t> &ogg,
                                              const std::function<void(uint8_t *)> &patch);
// Byte offsets in the identification header.
constexpr size_t THEORA_COLOUR_SPACE_BYTE = 36;
constexpr size_t THEORA_PIXEL_FORMAT_BYTE = 41;  // bits 4 and 3
// The file claiming a coded frame and picture of width x height.
std::vector<uint8_t> withFrameSize(const std::vector<uint8_t> &ogg, uint32_t width, uint32_t height);
// The file claiming numerator / denominator frames a second.
std::vector<uint8_t> withFrameRate(const std::vector<uint8_t> &ogg, uint32_t numerator, uint32_t denominator);
// The file with the picture offset of its Theora stream moved by (dx, dy) pixels within
// the coded frame (page checksum rewritten), so that the picture starts at an odd row
// or column; the decoded picture is then the reference shifted by the same amount.
std::vector<uint8_t> withMovedPicture(const std::vector<uint8_t> &ogg, int dx, int dy);
