// The Theora decoder: reads the first Theora stream of an Ogg file on a worker thread
// of its own and queues its pictures, converted to the format asked for, for the user
// to take and free. The worker keeps just ahead of the current time that the user sets,
// converting only pictures within a second before it (or any while the queue is empty)
// and always the stream's last one, the picture of every time past the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum THEORAPLAY_VideoFormat : int32_t {
    THEORAPLAY_VIDFMT_YV12 = 0,  // planar Y, then V, then U; top row first
    THEORAPLAY_VIDFMT_IYUV = 1,  // planar Y, then U, then V; top row first
    THEORAPLAY_VIDFMT_RGB = 2,   // 3 bytes per pixel, bottom row first
    THEORAPLAY_VIDFMT_RGBA = 3,  // 4 bytes per pixel (alpha 255), bottom row first
};

// The decoder's input. The worker reads it and closes it; it never seeks.
struct THEORAPLAY_Io {
    long (*read)(THEORAPLAY_Io *io, void *buffer, long length);  // bytes read, 0 at the end, -1 on error
    int (*seek)(THEORAPLAY_Io *io, long offset, int whence);
    uint32_t (*tell)(THEORAPLAY_Io *io);
    void (*close)(THEORAPLAY_Io *io);  // releases the input and the record itself
    void *userdata;
};

struct TheoraFramePool;

struct THEORAPLAY_VideoFrame {
    uint32_t position;  // input position when the frame was decoded
    uint32_t timeMs;
    double fps;
    uint32_t width;
    uint32_t height;
    THEORAPLAY_VideoFormat format;
    unsigned char *pixels;
    THEORAPLAY_VideoFrame *next;
    // Where the pixels go back when the frame is freed, so that the decoder fills the
    // same few buffers again instead of a new one per frame; none for a plain buffer.
    std::shared_ptr<TheoraFramePool> pool;
};

// Audio is never decoded; the type exists for the queue interface.
struct THEORAPLAY_AudioPacket {
    uint32_t timeMs;
    int32_t channels;
    int32_t frequency;
    int32_t frames;
    float *samples;
    THEORAPLAY_AudioPacket *next;
};

struct THEORAPLAY_Decoder;

// Frames wider or higher than this are refused unless the user gives a smaller bound.
constexpr uint32_t THEORAPLAY_MAX_DIMENSION = 99999;

// None when the file cannot be opened, the Theora library cannot be opened (an ERROR
// says so, once) or the decoder cannot be started. A stream whose
// frame is wider or higher than maxDimension ends in an error before anything is
// allocated for its pictures.
THEORAPLAY_Decoder *THEORAPLAY_startDecodeFile(const char *path, uint32_t maxFrames, THEORAPLAY_VideoFormat format,
                                               uint32_t maxDimension = THEORAPLAY_MAX_DIMENSION);
// Takes io over: on failure it is closed.
THEORAPLAY_Decoder *THEORAPLAY_startDecode(THEORAPLAY_Io *io, uint32_t maxFrames, THEORAPLAY_VideoFormat format,
                                           uint32_t maxDimension = THEORAPLAY_MAX_DIMENSION);
// Halts the worker and releases the decoder with every frame still queued. Returns
// within a bound: a worker still inside one long step then releases it when it ends.
void THEORAPLAY_stopDecode(THEORAPLAY_Decoder *decoder);
int32_t THEORAPLAY_togglePause(THEORAPLAY_Decoder *decoder);
void THEORAPLAY_setCurrentTime(THEORAPLAY_Decoder *decoder, double seconds);

int32_t THEORAPLAY_isDecoding(THEORAPLAY_Decoder *decoder);
int32_t THEORAPLAY_isInitialized(THEORAPLAY_Decoder *decoder);
int32_t THEORAPLAY_hasVideoStream(THEORAPLAY_Decoder *decoder);
int32_t THEORAPLAY_hasAudioStream(THEORAPLAY_Decoder *decoder);
uint32_t THEORAPLAY_availableVideo(THEORAPLAY_Decoder *decoder);
uint32_t THEORAPLAY_availableAudio(THEORAPLAY_Decoder *decoder);
int32_t THEORAPLAY_decodingError(THEORAPLAY_Decoder *decoder);
// Why decoding ended in an error ("pixel format 4:2:2 not supported", ...); empty when
// it did not, or no reason is known.
std::string THEORAPLAY_errorText(THEORAPLAY_Decoder *decoder);
// 1 when the file carries a Vorbis stream, which the decoder leaves alone (it never
// reports an audio stream).
int32_t THEORAPLAY_hasIgnoredVorbisStream(THEORAPLAY_Decoder *decoder);

// Blocks the caller until a frame is queued, the worker has ended or the timeout
// passed, so that a user waiting for a picture sleeps instead of spinning. True when a
// frame is queued or the worker has ended.
bool THEORAPLAY_waitForVideo(THEORAPLAY_Decoder *decoder, uint32_t timeoutMs);

// The oldest queued frame, removed from the queue; none when the queue is empty.
THEORAPLAY_VideoFrame *THEORAPLAY_getVideo(THEORAPLAY_Decoder *decoder);
void THEORAPLAY_freeVideo(THEORAPLAY_VideoFrame *frame);
THEORAPLAY_AudioPacket *THEORAPLAY_getAudio(THEORAPLAY_Decoder *decoder);
void THEORAPLAY_freeAudio(THEORAPLAY_AudioPacket *packet);
