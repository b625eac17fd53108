// Ogg Vorbis streams read by libvorbisfile from bytes in memory, and the decode of a
// long single-link stream in parallel: each thread opens its own decoder on the same
// bytes, seeks to the first frame of a share and decodes exactly that share.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstdint>

// The compressed bytes and one decoder's read position in them.
struct VorbisMemory {
    const char *data;
    uint64_t size;
    uint64_t position;
};

// Read, seek and tell over a VorbisMemory; no close (the bytes belong to the caller).
ov_callbacks vorbisMemoryCallbacks();

// How ov_read writes samples.
struct PcmLayout {
    int frameBytes;  // bytes of one frame of all channels
    int wordSize;    // bytes of one sample
    bool bigEndian;
    bool signedSamples;
};

// Decodes frames [0, frames) of the bytes into `out` (frames × frameBytes bytes) in
// `shares` equal shares, on `threads` threads (the calling one included) that take the
// shares in turn. Seeking in Vorbis is sample-exact, so the result is the one pass's.
// False when any share comes out short or fails: the caller then decodes in one pass,
// which also tells what is wrong with the stream.
bool decodeVorbisInParallel(const char *data, uint64_t size, int64_t frames, const PcmLayout &layout, char *out,
                            unsigned threads, unsigned shares);
