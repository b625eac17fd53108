// Ogg Vorbis streams read by libvorbisfile from bytes in memory, where such a stream
// ends in them, and the decode of a long single-link stream in parallel: each thread
// opens its own decoder on the same bytes, seeks to the first frame of a share and
// decodes exactly that share.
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

// Where the last complete Ogg page of the bytes ends (the size itself when they hold
// no page). Bytes after it hold no page, so libvorbisfile decodes the same from the
// bytes up to it; but it opens them far faster: it finds the last page by reading
// backwards from the end in 64 KB steps, each one scanned up to the end again, which
// takes time quadratic in the length of whatever follows the stream (36 s for 100 MB).
// This finds it in one pass backwards over that length. A page of another stream than
// the first page's is taken only when no other page header lies inside it (as none does
// in the pages an encoder writes), so that a run of false headers costs no checksums.
uint64_t oggStreamEnd(const char *data, uint64_t size);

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
