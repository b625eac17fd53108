// What a screen recording needs to put the sound under its picture. A screen grabber
// stamps each image with the wall-clock time it took it, but under load neither that
// time nor the moment a frame reached the display server is exact; the audio output's
// file knows only its samples. The player knows which demo time each frame shows and
// which samples the song starts with. When the environment variable
// ENGINE_RECORDING_TIMELINE names a file, the player writes there, one fact per line:
//   stamp <bits> <square pixels>          how frames carry their number (below)
//   output <rate> <channels> <format>     the audio output's sample format (ffmpeg's name)
//   song <seconds> <frame> <count> <s>... where the song starts, and `count` frames of its
//                                          samples from its first sound on (`frame`)
//   songlength <frames>                   the song's length in frames
//   frame <number> <start> <end> <ms>     each presented frame of the demo: its number,
//                                          the wall-clock time in microseconds when its
//                                          swap began and ended, and its demo time
//   end <time>                            the demo has ended: its last frame is on the
//                                          screen since this wall-clock time (microseconds)
//   release <time>                        the last frame leaves the screen after this time
// and each frame carries its number in the window's bottom-left corner, so that a
// grabbed image tells which frame it shows: `bits` squares of `square` pixels
// side by side, least significant bit first, white for 1, above a row of the same
// squares inverted. Wall-clock time is the system's real-time clock, the one screen
// grabbers stamp their images with.
// A grabber that stalls (a loaded machine) would lose the demo's end if the window closed
// with the demo: when ENGINE_RECORDING_RELEASE names a file as well, the player keeps its
// last frame on the screen after the end until the recorder creates that file, once it
// has an image taken after the `end` time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class Audio;

class RecordingTimeline {
public:
    static RecordingTimeline &getInstance();
    static const char *const ENVIRONMENT_VARIABLE;
    static const char *const RELEASE_VARIABLE;

    // Opens the file the environment names; a timeline without a file writes nothing.
    void openFromEnvironment();
    // Frames carry their number only when `stamps` is set: a screen recording needs it,
    // a measure of when frames reach the screen does not.
    void open(const std::string &path, bool stamps = true);
    void close();
    bool isOpen() const { return file != nullptr; }

    // A frame of the demo is about to be drawn (the loading bar's frames are none).
    void beginFrame();
    // Just before the main window's swap: a frame of the demo gets its number.
    void stampFrame();
    // After the swap of a frame of the demo, which showed `demoMilliseconds`.
    void framePresented(uint64_t demoMilliseconds);
    // Called once the song plays from `startSeconds`, with the output it plays on.
    void songStarted(Audio &audio, double startSeconds);
    // The demo has ended with the frame on the screen: writes `end` and keeps that frame
    // there until the recorder releases it (see above), at most `limitMilliseconds`.
    void holdLastFrame(uint64_t limitMilliseconds = HOLD_LIMIT_MS);

    // Frames presented since the timeline opened, and the wall-clock time in microseconds
    // at which the last of them had been swapped to the screen.
    uint32_t getPresentedFrames() const { return frameNumber; }
    int64_t getLastPresentedMicroseconds() const { return lastPresented; }

    // The audio output's format as ffmpeg names raw PCM, e.g. "s16le".
    static std::string sampleFormatName(uint16_t sdlFormat);
    // Frames of the song's samples written after the start of its first sound: enough to
    // find that moment in a recorded output without mistaking another for it.
    static const int FINGERPRINT_FRAMES = 256;
    static const int STAMP_BITS = 16;
    static const int STAMP_SQUARE = 4;
    // Longest the last frame waits for a recorder that does not release it.
    static const uint64_t HOLD_LIMIT_MS = 60000;

private:
    RecordingTimeline() = default;
    ~RecordingTimeline();
    RecordingTimeline(const RecordingTimeline &) = delete;
    RecordingTimeline &operator=(const RecordingTimeline &) = delete;
    void drawStamp();

    FILE *file = nullptr;
    int64_t swapStart = 0;
    int64_t lastPresented = 0;
    uint32_t frameNumber = 0;
    bool framePending = false;
    bool stamping = true;
};
