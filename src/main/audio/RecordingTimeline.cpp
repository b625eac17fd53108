// Writing the recording timeline: a line per fact, flushed as it is written so that a
// recorder reads a whole file even when the program is killed.
#include "audio/RecordingTimeline.h"

#include "Logger.h"
#include "audio/AudioFile.h"
#include "audio/AudioSdl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <utility>

const char *const RecordingTimeline::ENVIRONMENT_VARIABLE = "ENGINE_RECORDING_TIMELINE";
const char *const RecordingTimeline::RELEASE_VARIABLE = "ENGINE_RECORDING_RELEASE";

RecordingTimeline &RecordingTimeline::getInstance() {
    static RecordingTimeline instance;
    return instance;
}

RecordingTimeline::~RecordingTimeline() { close(); }

void RecordingTimeline::openFromEnvironment() {
    const char *path = getenv(ENVIRONMENT_VARIABLE);
    if (path && path[0] != '\0' && !file) {
        open(path);
    }
}

void RecordingTimeline::open(const std::string &path, bool stamps) {
    close();
    file = fopen(path.c_str(), "w");
    if (!file) {
        LOG_WARNING("Could not open the recording timeline '%s': %s", path.c_str(), strerror(errno));
        return;
    }
    setvbuf(file, nullptr, _IOLBF, 0);
    stamping = stamps;
    if (stamping) {
        fprintf(file, "stamp %d %d\n", STAMP_BITS, STAMP_SQUARE);
    }
    frameNumber = 0;
    lastPresented = 0;
}

void RecordingTimeline::close() {
    if (file) {
        fclose(file);
        file = nullptr;
    }
}

namespace {

int64_t wallClockMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void RecordingTimeline::beginFrame() { framePending = file != nullptr; }

void RecordingTimeline::stampFrame() {
    if (!file || !framePending) {
        return;
    }
    if (stamping) {
        drawStamp();
    }
    // The frame cannot show before its drawing is done: the swap waits for that first,
    // which is no part of reaching the screen.
    glFinish();
    swapStart = wallClockMicroseconds();
}

void RecordingTimeline::drawStamp() {
    // Drawn into the window itself, over whatever the frame left there.
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    GLfloat clearColor[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    GLboolean colorMask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (int bit = 0; bit < STAMP_BITS; bit++) {
        const bool one = (frameNumber >> bit) & 1u;
        for (int row = 0; row < 2; row++) {
            // Row 1, the upper one, holds the bit; row 0 its inverse.
            const float level = (one == (row == 1)) ? 1.0f : 0.0f;
            glScissor(bit * STAMP_SQUARE, row * STAMP_SQUARE, STAMP_SQUARE, STAMP_SQUARE);
            glClearColor(level, level, level, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }

    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissor) {
        glDisable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}

void RecordingTimeline::framePresented(uint64_t demoMilliseconds) {
    if (!file || !framePending) {
        return;
    }
    framePending = false;
    const int64_t end = wallClockMicroseconds();
    const int64_t start = swapStart > 0 && swapStart <= end ? swapStart : end;
    fprintf(file, "frame %" PRIu32 " %" PRId64 " %" PRId64 " %" PRIu64 "\n", frameNumber, start, end,
            demoMilliseconds);
    swapStart = 0;
    lastPresented = end;
    frameNumber++;
}

void RecordingTimeline::holdLastFrame(uint64_t limitMilliseconds) {
    if (!file) {
        return;
    }
    // The swap's image may still wait in the connection to the display server: the event
    // pump sends it, so that a screen image taken after `end` shows it.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_PumpEvents();
    }
    fprintf(file, "end %" PRId64 "\n", wallClockMicroseconds());
    const char *release = getenv(RELEASE_VARIABLE);
    if (release && release[0] != '\0') {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMilliseconds);
        struct stat status;
        while (stat(release, &status) != 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                LOG_WARNING("The screen recorder did not take the demo's last frame within %" PRIu64 " ms",
                            limitMilliseconds);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    fprintf(file, "release %" PRId64 "\n", wallClockMicroseconds());
}

std::string RecordingTimeline::sampleFormatName(uint16_t sdlFormat) {
    static const std::pair<SDL_AudioFormat, const char *> NAMES[] = {
        {AUDIO_U8, "u8"},         {AUDIO_S8, "s8"},         {AUDIO_S16LSB, "s16le"}, {AUDIO_S16MSB, "s16be"},
        {AUDIO_U16LSB, "u16le"},  {AUDIO_U16MSB, "u16be"},  {AUDIO_S32LSB, "s32le"}, {AUDIO_S32MSB, "s32be"},
        {AUDIO_F32LSB, "f32le"},  {AUDIO_F32MSB, "f32be"},
    };
    for (const auto &[format, name] : NAMES) {
        if (format == sdlFormat) {
            return name;
        }
    }
    return "unknown";
}

void RecordingTimeline::songStarted(Audio &audio, double startSeconds) {
    AudioFile *song = audio.getAudioFile();
    if (!file || !song) {
        return;
    }
    // The output was opened in the song's format unless another sound opened it first.
    int rate = static_cast<int>(song->getSampleRate());
    int channels = song->getChannels();
    uint16_t format = AUDIO_S16LSB;
    if (AudioSdl *sdl = dynamic_cast<AudioSdl *>(&audio); sdl && sdl->isOutputOpen()) {
        rate = sdl->getOutputSpec().freq;
        channels = sdl->getOutputSpec().channels;
        format = sdl->getOutputSpec().format;
    }
    fprintf(file, "output %d %d %s\n", rate, channels, sampleFormatName(format).c_str());

    // The song's own samples (16-bit), from its first non-silent frame at or after the
    // start: silence before it would match any silence in the recording.
    std::shared_ptr<const PcmBuffer> pcm = song->getPcm();
    const int songChannels = std::max(1, song->getChannels());
    const int64_t frames = pcm ? pcm->decoded / 2 / songChannels : 0;
    const int16_t *samples = pcm ? reinterpret_cast<const int16_t *>(pcm->data()) : nullptr;
    int64_t first = std::clamp<int64_t>(std::llround(startSeconds * song->getSampleRate()), 0, frames);
    while (first < frames && std::all_of(samples + first * songChannels, samples + (first + 1) * songChannels,
                                         [](int16_t sample) { return sample == 0; })) {
        first++;
    }
    const int64_t count = std::min<int64_t>(FINGERPRINT_FRAMES, frames - first);
    fprintf(file, "song %.6f %" PRId64 " %" PRId64, startSeconds, first, count);
    for (int64_t i = first * songChannels; i < (first + count) * songChannels; i++) {
        fprintf(file, " %d", samples[i]);
    }
    fprintf(file, "\n");
    fprintf(file, "songlength %" PRId64 "\n", frames);
}
