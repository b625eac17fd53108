// The demo clock: milliseconds from the demo's start, with pause, seek, an optional
// audio time source and beat conversions. Elapsed time is measured on a monotonic
// clock. Updated on the main thread; other threads read the last update.
//
// Whole milliseconds are what the clock counts, but a seek keeps its fraction of a
// millisecond: seconds and beats read back what was set, so a sync editor's row lands
// on that row at any tempo instead of a millisecond short of it.
//
// Only a seek, or the music's own move, takes the time back. The music's position,
// counted from the samples mixed and the time since the last audio callback, steps back
// when a callback comes late or the audio pauses: a clock that follows it holds the time
// of the last update instead, until the music has caught up, and holds it through a
// pause. The music's own moves (a seek of the audio, a looping song starting over) are
// followed wherever they go.
#pragma once

#include "time/SystemTime.h"
#include "time/TimePoint.h"

#include <atomic>
#include <cstdint>

class Audio;

class Timer {
public:
    // The latest time a seek reaches (about 31 million years): milliseconds in 64 bits
    // and the whole seconds of the frame loop stay far from overflowing.
    static constexpr double MAX_SECONDS = 1e15;

    explicit Timer(MillisecondClock clock = SystemTime::getMonotonicTimeInMilliseconds);

    void start();
    void pause(bool pause);
    bool isPaused() const { return paused; }
    void synchronizeToAudio(Audio *audio);
    // The audio the clock follows and seeks, none when detached.
    Audio *getAudio() const { return audio; }
    // True when the time is the music's position ("timeSource" on and an audio
    // attached): nothing but a seek may set such a clock back, or the song is heard twice.
    bool audioDrivesTime() const;
    void update();
    void setTime(double seconds);
    // Counts the seeks (setTime, setTimeInBeats) since the clock was made: whoever must
    // know whether someone else moved the clock compares two readings.
    uint64_t getSeekCount() const { return seekCount; }

    uint64_t getTimeInMilliseconds() const { return time.load(std::memory_order_relaxed); }
    // With the fraction of a millisecond that the last seek or the audio gave.
    double getTimeInSeconds() const { return exactTime.load(std::memory_order_relaxed) / 1000.0; }
    TimePoint getTimePoint() const { return TimePoint(getTimeInMilliseconds()); }

    void setBeatsPerMinute(double bpm) { beatsPerMinute = bpm; }
    double getBeatsPerMinute() const { return beatsPerMinute; }
    double getBeatsPerSecond() const { return beatsPerMinute / 60.0; }
    double getBeatInSeconds() const { return 60.0 / beatsPerMinute; }
    void setTimeInBeats(double beats) { setTime(getBeatInSeconds() * beats); }
    double getTimeInBeats() const { return getTimeInSeconds() * getBeatsPerSecond(); }

private:
    // The clock's milliseconds now, without the audio.
    uint64_t clockMilliseconds() const;
    // The music's time, unless it stepped back without moving (see above).
    void followAudio(bool sought);
    // The update; after a seek (`sought`) the audio's time is taken wherever it lies.
    void refresh(bool sought);

    MillisecondClock clock;
    std::atomic<uint64_t> time{0};
    // `time` with its fraction of a millisecond.
    std::atomic<double> exactTime{0.0};
    // The fraction of a millisecond the last seek asked for, carried while the clock runs.
    double seekFraction = 0.0;
    uint64_t pauseStart = 0;
    uint64_t start_ = 0;
    Audio *audio = nullptr;
    double beatsPerMinute;
    bool paused = false;
    int64_t offset = 0;
    uint64_t seekCount = 0;
    // Whether the last update followed the audio, and the audio's position moves then.
    bool followedAudio = false;
    uint64_t audioMoves = 0;
};
