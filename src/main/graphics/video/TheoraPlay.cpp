// The Theora decoder's worker and queues, on libogg and libtheora (opened with the first
// decoder). One worker thread
// and one mutex per decoder. The worker's waits (paused, ahead of the current time,
// queue full) are condition-variable waits bounded by the usual sleep, so a halt, a new
// current time or a taken frame wakes it at once. Converted pictures go into buffers
// that freed frames hand back, so a playing video reuses a few of them. A stream the
// decoder refuses leaves the reason for its user.
#include "graphics/video/TheoraPlay.h"

#include "graphics/video/TheoraFrameConverter.h"
#include "graphics/video/TheoraLibrary.h"

#include <ogg/ogg.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// Pixel buffers of one size, shared by a decoder and the frames it made (which may
// outlive it).
struct TheoraFramePool {
    explicit TheoraFramePool(size_t bytes) : bytes(bytes) {}
    ~TheoraFramePool() {
        for (unsigned char *buffer : spare) {
            delete[] buffer;
        }
    }
    TheoraFramePool(const TheoraFramePool &) = delete;
    TheoraFramePool &operator=(const TheoraFramePool &) = delete;

    // A spare buffer, or a new one; none when memory cannot be had.
    unsigned char *take() {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!spare.empty()) {
                unsigned char *buffer = spare.back();
                spare.pop_back();
                return buffer;
            }
        }
        return new (std::nothrow) unsigned char[bytes];
    }

    void give(unsigned char *buffer) {
        // The queue holds a few frames and the user one or two: more spares than that
        // would only be memory held for nothing.
        constexpr size_t MAX_SPARE = 8;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (spare.size() < MAX_SPARE) {
                spare.push_back(buffer);
                return;
            }
        }
        delete[] buffer;
    }

    const size_t bytes;
    std::mutex lock;
    std::vector<unsigned char *> spare;
};

struct THEORAPLAY_Decoder {
    int32_t threadCreated = 0;
    std::mutex lock;
    // The worker waits on this one; the user's changes notify it.
    std::condition_variable workerWake;
    // The user waits on this one for a queued frame or the worker's end.
    std::condition_variable videoReady;
    std::atomic<int32_t> halt{0};
    std::atomic<int32_t> paused{0};
    int32_t threadDone = 0;
    // Set by a stop that did not see the worker end in time: the worker then releases
    // the decoder itself when it does.
    bool abandoned = false;
    std::thread worker;
    THEORAPLAY_Io *io = nullptr;
    const TheoraLibrary *theora = nullptr;
    uint32_t maxFrames = 0;
    int32_t prepared = 0;
    uint32_t videoCount = 0;
    uint32_t audioMs = 0;
    int32_t hasVideo = 0;
    int32_t hasAudio = 0;
    int32_t decodeError = 0;
    std::string errorText;
    int32_t ignoredVorbis = 0;
    uint32_t maxDimension = THEORAPLAY_MAX_DIMENSION;
    uint32_t streamPosition = 0;
    std::atomic<double> currentTime{0.0};
    THEORAPLAY_VideoFormat format = THEORAPLAY_VIDFMT_RGB;
    THEORAPLAY_VideoFrame *videoHead = nullptr;
    THEORAPLAY_VideoFrame *videoTail = nullptr;
    THEORAPLAY_AudioPacket *audioHead = nullptr;
    THEORAPLAY_AudioPacket *audioTail = nullptr;
};

namespace {

constexpr long READ_SIZE = 4096;
constexpr std::chrono::milliseconds PAUSED_WAIT{1};
constexpr std::chrono::milliseconds AHEAD_WAIT{10};
constexpr std::chrono::milliseconds FULL_WAIT{10};
constexpr std::chrono::milliseconds STOP_WAIT{2000};

// --- file input ---

long fileRead(THEORAPLAY_Io *io, void *buffer, long length) {
    FILE *file = static_cast<FILE *>(io->userdata);
    const size_t count = std::fread(buffer, 1, static_cast<size_t>(length), file);
    if (count == 0 && std::ferror(file)) {
        return -1;
    }
    return static_cast<long>(count);
}

int fileSeek(THEORAPLAY_Io *io, long offset, int whence) {
    return std::fseek(static_cast<FILE *>(io->userdata), offset, whence == SEEK_CUR ? SEEK_CUR : SEEK_SET);
}

uint32_t fileTell(THEORAPLAY_Io *io) { return static_cast<uint32_t>(std::ftell(static_cast<FILE *>(io->userdata))); }

void fileClose(THEORAPLAY_Io *io) {
    std::fclose(static_cast<FILE *>(io->userdata));
    delete io;
}

// --- worker ---

// 1 when bytes were added to the sync layer, 0 at the end of the input, -1 on error.
int readMore(THEORAPLAY_Decoder *ctx, ogg_sync_state *sync) {
    char *buffer = ogg_sync_buffer(sync, READ_SIZE);
    if (!buffer) {
        return -1;
    }
    const long count = ctx->io->read(ctx->io, buffer, READ_SIZE);
    if (count < 0) {
        return -1;
    }
    if (count == 0) {
        return 0;
    }
    return ogg_sync_wrote(sync, count) == 0 ? 1 : -1;
}

// The next complete page in the sync layer, past any bytes it skips on the way (a
// negative result is such a skip, with no page filled); false when no page is complete.
bool takePage(ogg_sync_state *sync, ogg_page *page) {
    for (;;) {
        const int result = ogg_sync_pageout(sync, page);
        if (result != 0) {
            if (result > 0) {
                return true;
            }
            continue;
        }
        return false;
    }
}

void queueFrame(THEORAPLAY_Decoder *ctx, THEORAPLAY_VideoFrame *frame) {
    {
        std::lock_guard<std::mutex> guard(ctx->lock);
        if (ctx->videoTail) {
            ctx->videoTail->next = frame;
        } else {
            ctx->videoHead = frame;
        }
        ctx->videoTail = frame;
        ctx->videoCount++;
    }
    ctx->videoReady.notify_all();
}

// The libogg and libtheora state of one worker run, released whatever way it ends.
struct StreamState {
    const TheoraLibrary &theora;
    ogg_sync_state sync;
    ogg_stream_state stream;
    bool hasStream = false;
    th_info info;
    th_comment comment;
    th_setup_info *setup = nullptr;
    th_dec_ctx *decoder = nullptr;

    explicit StreamState(const TheoraLibrary &theora) : theora(theora) {
        ogg_sync_init(&sync);
        theora.infoInit(&info);
        theora.commentInit(&comment);
    }
    ~StreamState() {
        if (decoder) {
            theora.decodeFree(decoder);
        }
        if (setup) {
            theora.setupFree(setup);
        }
        if (hasStream) {
            ogg_stream_clear(&stream);
        }
        theora.commentClear(&comment);
        theora.infoClear(&info);
        ogg_sync_clear(&sync);
    }
    StreamState(const StreamState &) = delete;
    StreamState &operator=(const StreamState &) = delete;
};

// The ending of decoding with an error, and why.
bool fail(THEORAPLAY_Decoder *ctx, const std::string &reason) {
    std::lock_guard<std::mutex> guard(ctx->lock);
    ctx->errorText = reason;
    return true;
}

bool isVorbisHeader(const ogg_packet &packet) {
    return packet.bytes >= 7 && packet.packet[0] == 1 && std::memcmp(packet.packet + 1, "vorbis", 6) == 0;
}

// Reads the beginning-of-stream pages and keeps the first stream that takes a Theora
// header. False when the input ends or fails first, or has no Theora stream.
bool findTheoraStream(THEORAPLAY_Decoder *ctx, StreamState &s, int &headers) {
    ogg_page page;
    ogg_packet packet;
    bool bos = true;
    while (!ctx->halt && bos) {
        if (readMore(ctx, &s.sync) <= 0) {
            return false;
        }
        while (takePage(&s.sync, &page)) {
            if (!ogg_page_bos(&page)) {
                if (s.hasStream) {
                    ogg_stream_pagein(&s.stream, &page);
                }
                bos = false;
                break;
            }
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&page));
            ogg_stream_pagein(&test, &page);
            const bool hasPacket = ogg_stream_packetout(&test, &packet) == 1;
            if (hasPacket && isVorbisHeader(packet)) {
                std::lock_guard<std::mutex> guard(ctx->lock);
                ctx->ignoredVorbis = 1;
            }
            if (!s.hasStream && hasPacket && s.theora.decodeHeaderin(&s.info, &s.comment, &s.setup, &packet) >= 0) {
                s.stream = test;  // the stream's buffers move with the record
                s.hasStream = true;
                headers = 1;
            } else {
                ogg_stream_clear(&test);
            }
        }
    }
    return s.hasStream;
}

bool readRemainingHeaders(THEORAPLAY_Decoder *ctx, StreamState &s, int headers) {
    ogg_page page;
    ogg_packet packet;
    while (!ctx->halt && headers < 3) {
        const int result = ogg_stream_packetout(&s.stream, &packet);
        if (result > 0) {
            // 0 is a data packet: the headers are incomplete.
            if (s.theora.decodeHeaderin(&s.info, &s.comment, &s.setup, &packet) <= 0) {
                return false;
            }
            headers++;
        } else if (result == 0) {
            if (takePage(&s.sync, &page)) {
                ogg_stream_pagein(&s.stream, &page);
            } else if (readMore(ctx, &s.sync) <= 0) {
                return false;
            }
        }
    }
    return headers == 3;
}

// libtheora stores the header's colour-space byte and pixel-format bits in enum fields
// unchecked: any value may be there, so they are read as the integers they are.
template <class Enum> int enumValue(const Enum &field) {
    static_assert(sizeof(Enum) == sizeof(int), "an enum field of int size");
    int value;
    std::memcpy(&value, &field, sizeof(value));
    return value;
}

// Empty when the decoder can show the stream, else why not.
std::string unsupportedReason(const th_info &info, uint32_t maxDimension) {
    if (info.frame_width > maxDimension || info.frame_height > maxDimension) {
        return "frame size " + std::to_string(info.frame_width) + "x" + std::to_string(info.frame_height) +
               " is larger than " + std::to_string(maxDimension) + " pixels a side";
    }
    const int colourSpace = enumValue(info.colorspace);
    if (colourSpace != TH_CS_UNSPECIFIED && colourSpace != TH_CS_ITU_REC_470M &&
        colourSpace != TH_CS_ITU_REC_470BG) {
        return "colour space " + std::to_string(colourSpace) + " not supported";
    }
    const int pixelFormat = enumValue(info.pixel_fmt);
    if (pixelFormat != TH_PF_420) {
        const char *const names[] = {"4:2:0", "reserved", "4:2:2", "4:4:4"};
        const std::string name =
            pixelFormat >= 0 && pixelFormat < 4 ? names[pixelFormat] : std::to_string(pixelFormat);
        return "pixel format " + name + " not supported";
    }
    // A frame's time is kept in 32-bit milliseconds (49.7 days): at a lower rate even the
    // second frame would lie beyond it. (A rate of 0 shows the first frame throughout.)
    if (info.fps_numerator != 0 && info.fps_denominator != 0 &&
        static_cast<double>(info.fps_denominator) / info.fps_numerator * 1000.0 > UINT32_MAX) {
        return "frame rate " + std::to_string(info.fps_numerator) + "/" + std::to_string(info.fps_denominator) +
               " is below one frame in 49.7 days";
    }
    return "";
}

// The time of frame `index` in whole milliseconds; a time past the 32 bits (a stream of
// more frames than 49.7 days hold) is held at the last millisecond they count.
uint32_t frameTimeMs(uint64_t index, double fps) {
    if (fps == 0.0) {
        return 0;
    }
    return static_cast<uint32_t>(std::min(static_cast<double>(index) / fps * 1000.0, static_cast<double>(UINT32_MAX)));
}

// Waits up to `limit` unless halted or `done` holds; the lock is held while testing.
template <class Done> void workerWait(THEORAPLAY_Decoder *ctx, std::chrono::milliseconds limit, Done done) {
    std::unique_lock<std::mutex> guard(ctx->lock);
    ctx->workerWake.wait_for(guard, limit, [&] { return ctx->halt.load() != 0 || done(); });
}

// True when decoding ended by error (not by halt or at the end of the input).
bool decodeStream(THEORAPLAY_Decoder *ctx, StreamState &s) {
    int headers = 0;
    if (!findTheoraStream(ctx, s, headers)) {
        return !ctx->halt && fail(ctx, "no Theora stream");
    }
    if (!readRemainingHeaders(ctx, s, headers)) {
        return !ctx->halt && fail(ctx, "incomplete Theora headers");
    }
    const std::string unsupported = unsupportedReason(s.info, ctx->maxDimension);
    if (!unsupported.empty()) {
        return fail(ctx, unsupported);
    }
    const double fps = s.info.fps_denominator == 0
                           ? 0.0
                           : static_cast<double>(s.info.fps_numerator) / static_cast<double>(s.info.fps_denominator);
    s.decoder = s.theora.decodeAlloc(&s.info, s.setup);
    if (!s.decoder) {
        return fail(ctx, "the Theora decoder could not be made");
    }
    int postProcessing = 0;
    s.theora.decodeCtl(s.decoder, TH_DECCTL_SET_PPLEVEL, &postProcessing, sizeof(postProcessing));
    s.theora.setupFree(s.setup);
    s.setup = nullptr;

    const TheoraPicture picture{s.info.pic_x, s.info.pic_y, s.info.pic_width, s.info.pic_height};
    auto pool = std::make_shared<TheoraFramePool>(
        theoraConvertedSize(ctx->format, picture.width, picture.height));
    {
        std::lock_guard<std::mutex> guard(ctx->lock);
        ctx->prepared = 1;
        ctx->hasVideo = 1;
        ctx->hasAudio = 0;
        ctx->streamPosition = ctx->io->tell(ctx->io);
        // The current time stays as the caller set it: a decoder started for a time
        // past the start (a loop's next pass, a seek back) would otherwise take the
        // frames after the first one for frames far ahead.
    }

    // Converts the decoder's current picture and queues it, then waits for room in the
    // queue. False when memory cannot be had.
    auto queuePicture = [&](uint32_t timeMs) {
        th_ycbcr_buffer planes;
        s.theora.decodeYcbcrOut(s.decoder, planes);
        auto *frame = new (std::nothrow) THEORAPLAY_VideoFrame();
        if (!frame) {
            return false;
        }
        frame->position = ctx->io->tell(ctx->io);
        frame->timeMs = timeMs;
        frame->fps = fps;
        frame->width = picture.width;
        frame->height = picture.height;
        frame->format = ctx->format;
        frame->pixels = pool->take();
        frame->next = nullptr;
        if (!frame->pixels) {
            delete frame;
            return false;
        }
        frame->pool = pool;
        theoraConvertPicture(ctx->format, picture, planes, frame->pixels);
        queueFrame(ctx, frame);
        while (!ctx->halt) {
            std::unique_lock<std::mutex> guard(ctx->lock);
            if (ctx->videoCount < ctx->maxFrames) {
                break;
            }
            ctx->workerWake.wait_for(guard, FULL_WAIT,
                                     [&] { return ctx->halt.load() != 0 || ctx->videoCount < ctx->maxFrames; });
        }
        return true;
    };

    ogg_page page;
    ogg_packet packet;
    uint64_t frames = 0;
    bool eos = false;
    // The time of the newest picture when it was passed over, else none: the stream's
    // last picture is queued all the same, since it is the picture of every time past
    // the end, and a user asking for one would otherwise be left with an earlier one.
    bool lastPassedOver = false;
    uint32_t lastPassedOverMs = 0;
    while (!ctx->halt && !eos) {
        if (ctx->paused) {
            workerWait(ctx, PAUSED_WAIT, [&] { return ctx->paused.load() == 0; });
            continue;
        }
        bool ahead = false;
        {
            std::unique_lock<std::mutex> guard(ctx->lock);
            auto isAhead = [&] {
                return ctx->videoTail && ctx->videoTail->timeMs / 1000.0 > ctx->currentTime.load();
            };
            if (isAhead()) {
                ahead = true;
                ctx->workerWake.wait_for(guard, AHEAD_WAIT,
                                         [&] { return ctx->halt.load() != 0 || ctx->paused.load() != 0 || !isAhead(); });
            }
        }
        if (ahead) {
            continue;
        }

        if (ogg_stream_packetout(&s.stream, &packet) > 0) {
            ogg_int64_t granule = 0;
            const int result = s.theora.decodePacketin(s.decoder, &packet, &granule);
            if (result == TH_DUPFRAME) {
                frames++;
            } else if (result == 0) {
                const uint32_t timeMs = frameTimeMs(frames, fps);
                // Whole seconds behind the current time: such a frame is passed over (but
                // never the only one). A frame ahead of it is always kept, however far:
                // at one frame a second the next one is up to a second ahead.
                const double behind = std::trunc(ctx->currentTime.load() - timeMs / 1000.0);
                bool empty = false;
                {
                    std::lock_guard<std::mutex> guard(ctx->lock);
                    empty = ctx->videoHead == nullptr;
                }
                lastPassedOver = !(behind <= 0.0 || empty);
                lastPassedOverMs = timeMs;
                if (!lastPassedOver && !queuePicture(timeMs)) {
                    return fail(ctx, "out of memory");
                }
                frames++;
            }
        } else if (takePage(&s.sync, &page)) {
            // Pages already read come first: the headers may have read the whole input.
            ogg_stream_pagein(&s.stream, &page);
        } else {
            const int result = readMore(ctx, &s.sync);
            if (result == 0) {
                eos = true;
            } else if (result < 0) {
                return fail(ctx, "read error");
            }
        }
    }
    if (eos && lastPassedOver && !ctx->halt && !queuePicture(lastPassedOverMs)) {
        return fail(ctx, "out of memory");
    }
    return false;
}

void releaseDecoder(THEORAPLAY_Decoder *decoder) {
    while (THEORAPLAY_VideoFrame *frame = decoder->videoHead) {
        decoder->videoHead = frame->next;
        frame->next = nullptr;
        THEORAPLAY_freeVideo(frame);
    }
    while (THEORAPLAY_AudioPacket *packet = decoder->audioHead) {
        decoder->audioHead = packet->next;
        packet->next = nullptr;
        THEORAPLAY_freeAudio(packet);
    }
    delete decoder;
}

void workerRun(THEORAPLAY_Decoder *ctx) {
    bool failed;
    {
        StreamState state(*ctx->theora);
        failed = decodeStream(ctx, state);
    }
    ctx->io->close(ctx->io);
    ctx->io = nullptr;
    bool abandoned;
    {
        std::lock_guard<std::mutex> guard(ctx->lock);
        ctx->decodeError = failed && !ctx->halt ? 1 : 0;
        ctx->threadDone = 1;
        abandoned = ctx->abandoned;
    }
    if (abandoned) {
        releaseDecoder(ctx);
        return;
    }
    ctx->videoReady.notify_all();
}

void notifyWorker(THEORAPLAY_Decoder *decoder) {
    // Taking the lock orders the change before a worker that is about to wait.
    { std::lock_guard<std::mutex> guard(decoder->lock); }
    decoder->workerWake.notify_all();
}

template <class T, class Read> T query(THEORAPLAY_Decoder *decoder, Read read) {
    if (!decoder) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(decoder->lock);
    return read(*decoder);
}

}  // namespace

THEORAPLAY_Decoder *THEORAPLAY_startDecodeFile(const char *path, uint32_t maxFrames, THEORAPLAY_VideoFormat format,
                                               uint32_t maxDimension) {
    auto *io = new (std::nothrow) THEORAPLAY_Io();
    if (!io) {
        return nullptr;
    }
    FILE *file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        delete io;
        return nullptr;
    }
    io->read = fileRead;
    io->seek = fileSeek;
    io->tell = fileTell;
    io->close = fileClose;
    io->userdata = file;
    return THEORAPLAY_startDecode(io, maxFrames, format, maxDimension);
}

THEORAPLAY_Decoder *THEORAPLAY_startDecode(THEORAPLAY_Io *io, uint32_t maxFrames, THEORAPLAY_VideoFormat format,
                                           uint32_t maxDimension) {
    if (!io) {
        return nullptr;
    }
    // Without the library (an ERROR said so once) no video decodes.
    const TheoraLibrary *theora = theoraLibrary();
    auto *decoder = theora && format >= THEORAPLAY_VIDFMT_YV12 && format <= THEORAPLAY_VIDFMT_RGBA
                        ? new (std::nothrow) THEORAPLAY_Decoder()
                        : nullptr;
    if (!decoder) {
        io->close(io);
        return nullptr;
    }
    decoder->io = io;
    decoder->theora = theora;
    decoder->maxFrames = maxFrames;
    decoder->format = format;
    decoder->maxDimension = std::min(maxDimension, THEORAPLAY_MAX_DIMENSION);
    try {
        decoder->worker = std::thread(workerRun, decoder);
    } catch (const std::system_error &) {
        io->close(io);
        delete decoder;
        return nullptr;
    }
    decoder->threadCreated = 1;
    return decoder;
}

void THEORAPLAY_stopDecode(THEORAPLAY_Decoder *decoder) {
    if (!decoder) {
        return;
    }
    decoder->halt = 1;
    notifyWorker(decoder);
    if (decoder->worker.joinable()) {
        // The worker looks at the halt between its steps, but one step (a picture of a
        // size no demo plays, or a damaged one) can take long: the caller does not wait
        // for it beyond a bound, and the worker cleans up after itself.
        std::unique_lock<std::mutex> guard(decoder->lock);
        if (!decoder->videoReady.wait_for(guard, STOP_WAIT, [&] { return decoder->threadDone != 0; })) {
            // Under the lock: the worker reads `abandoned` under it before it releases
            // the decoder, so nothing here touches a released one.
            decoder->worker.detach();
            decoder->abandoned = true;
            return;
        }
        guard.unlock();
        decoder->worker.join();
    }
    releaseDecoder(decoder);
}

int32_t THEORAPLAY_togglePause(THEORAPLAY_Decoder *decoder) {
    if (!decoder || !decoder->threadCreated || THEORAPLAY_isDecoding(decoder) == 0) {
        return 0;
    }
    const int32_t paused = decoder->paused ? 0 : 1;
    decoder->paused = paused;
    notifyWorker(decoder);
    return paused;
}

void THEORAPLAY_setCurrentTime(THEORAPLAY_Decoder *decoder, double seconds) {
    if (!decoder) {
        return;
    }
    decoder->currentTime = seconds;
    notifyWorker(decoder);
}

int32_t THEORAPLAY_isDecoding(THEORAPLAY_Decoder *decoder) {
    return query<int32_t>(decoder, [](THEORAPLAY_Decoder &d) { return d.threadDone ? 0 : 1; });
}

int32_t THEORAPLAY_isInitialized(THEORAPLAY_Decoder *decoder) {
    return query<int32_t>(decoder, [](THEORAPLAY_Decoder &d) { return d.prepared; });
}

int32_t THEORAPLAY_hasVideoStream(THEORAPLAY_Decoder *decoder) {
    return query<int32_t>(decoder, [](THEORAPLAY_Decoder &d) { return d.hasVideo; });
}

int32_t THEORAPLAY_hasAudioStream(THEORAPLAY_Decoder *decoder) {
    return query<int32_t>(decoder, [](THEORAPLAY_Decoder &d) { return d.hasAudio; });
}

uint32_t THEORAPLAY_availableVideo(THEORAPLAY_Decoder *decoder) {
    return query<uint32_t>(decoder, [](THEORAPLAY_Decoder &d) { return d.videoCount; });
}

uint32_t THEORAPLAY_availableAudio(THEORAPLAY_Decoder *decoder) {
    return query<uint32_t>(decoder, [](THEORAPLAY_Decoder &d) { return d.audioMs; });
}

int32_t THEORAPLAY_decodingError(THEORAPLAY_Decoder *decoder) {
    return query<int32_t>(decoder, [](THEORAPLAY_Decoder &d) { return d.decodeError; });
}

std::string THEORAPLAY_errorText(THEORAPLAY_Decoder *decoder) {
    if (!decoder) {
        return "";
    }
    std::lock_guard<std::mutex> guard(decoder->lock);
    return decoder->decodeError ? decoder->errorText : std::string();
}

int32_t THEORAPLAY_hasIgnoredVorbisStream(THEORAPLAY_Decoder *decoder) {
    return query<int32_t>(decoder, [](THEORAPLAY_Decoder &d) { return d.ignoredVorbis; });
}

bool THEORAPLAY_waitForVideo(THEORAPLAY_Decoder *decoder, uint32_t timeoutMs) {
    if (!decoder) {
        return false;
    }
    std::unique_lock<std::mutex> guard(decoder->lock);
    return decoder->videoReady.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        return decoder->videoHead != nullptr || decoder->threadDone != 0;
    });
}

THEORAPLAY_VideoFrame *THEORAPLAY_getVideo(THEORAPLAY_Decoder *decoder) {
    if (!decoder) {
        return nullptr;
    }
    THEORAPLAY_VideoFrame *frame = nullptr;
    {
        std::lock_guard<std::mutex> guard(decoder->lock);
        frame = decoder->videoHead;
        if (frame) {
            decoder->videoHead = frame->next;
            if (!decoder->videoHead) {
                decoder->videoTail = nullptr;
            }
            frame->next = nullptr;
            decoder->videoCount--;
        }
    }
    if (frame) {
        // Room in the queue, or a newest frame that changed: the worker may go on.
        decoder->workerWake.notify_all();
    }
    return frame;
}

void THEORAPLAY_freeVideo(THEORAPLAY_VideoFrame *frame) {
    if (!frame) {
        return;
    }
    if (frame->pool) {
        frame->pool->give(frame->pixels);
    } else {
        delete[] frame->pixels;
    }
    delete frame;
}

THEORAPLAY_AudioPacket *THEORAPLAY_getAudio(THEORAPLAY_Decoder *decoder) {
    if (!decoder) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(decoder->lock);
    THEORAPLAY_AudioPacket *packet = decoder->audioHead;
    if (packet) {
        decoder->audioMs -= packet->timeMs;
        decoder->audioHead = packet->next;
        if (!decoder->audioHead) {
            decoder->audioTail = nullptr;
        }
        packet->next = nullptr;
    }
    return packet;
}

void THEORAPLAY_freeAudio(THEORAPLAY_AudioPacket *packet) {
    if (!packet) {
        return;
    }
    delete[] packet->samples;
    delete packet;
}
