// Conversion of one decoded Theora picture (4:2:0 planes) into the pixel format the
// decoder's user asked for. Only the picture region is converted, wherever it lies in
// the coded frame, odd offsets and odd sizes included.
#pragma once

#include "graphics/video/TheoraPlay.h"

#include <theora/theoradec.h>

#include <cstddef>

// The picture region of the coded frame.
struct TheoraPicture {
    uint32_t x = 0;
    uint32_t y = 0;  // from the top
    uint32_t width = 0;
    uint32_t height = 0;
};

// Bytes of a converted picture of the format.
size_t theoraConvertedSize(THEORAPLAY_VideoFormat format, uint32_t width, uint32_t height);
// Writes the picture converted into `out`, which holds theoraConvertedSize bytes, on
// the fastest path this processor has.
void theoraConvertPicture(THEORAPLAY_VideoFormat format, const TheoraPicture &picture, const th_ycbcr_buffer planes,
                          unsigned char *out);

// The instruction sets the RGB conversion is built for. Every path writes the same
// bytes; a path runs only on a processor that has its instructions.
enum class TheoraConverterPath { Baseline, Avx2 };
TheoraConverterPath theoraFastestConverterPath();
void theoraConvertPictureOn(TheoraConverterPath path, THEORAPLAY_VideoFormat format, const TheoraPicture &picture,
                            const th_ycbcr_buffer planes, unsigned char *out);
