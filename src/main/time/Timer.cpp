#include "time/Timer.h"

#include "Logger.h"
#include "Settings.h"
#include "audio/Audio.h"

#include <algorithm>
#include <cmath>

Timer::Timer(MillisecondClock clock) : clock(clock), beatsPerMinute(DemoSettings::getInstance().beatsPerMinute) {}

bool Timer::audioDrivesTime() const {
    return audio && AudioSettings::getInstance().timeSource;
}

uint64_t Timer::clockMilliseconds() const {
    return (paused ? pauseStart : clock()) + static_cast<uint64_t>(offset) - start_;
}

void Timer::update() { refresh(false); }

void Timer::refresh(bool sought) {
    if (audioDrivesTime()) {
        followAudio(sought);
        return;
    }
    followedAudio = false;
    uint64_t milliseconds = clockMilliseconds();
    time = milliseconds;
    exactTime = static_cast<double>(milliseconds) + seekFraction;
}

void Timer::followAudio(bool sought) {
    // Read before the position: a move made between the two readings is seen at the
    // next update, never missed.
    const uint64_t moves = audio->getPositionMoves();
    const bool moved = sought || !followedAudio || moves != audioMoves;
    followedAudio = true;
    audioMoves = moves;
    // The frame on the screen when the pause came is the time the pause holds: the
    // position of a paused audio is only the samples mixed, up to a buffer before it.
    if (paused && !moved) {
        return;
    }
    const double milliseconds = 1000.0 * audio->getPosition();
    if (!moved && milliseconds < exactTime.load(std::memory_order_relaxed)) {
        return;
    }
    time = static_cast<uint64_t>(milliseconds);
    exactTime = milliseconds;
}

void Timer::pause(bool flag) {
    paused = flag;
    if (audio) {
        audio->pause(flag);
    }
    if (flag) {
        if (pauseStart != 0) {
            return;
        }
        pauseStart = clock();
        LOG_DEBUG("Timer pause: %s", "true");
    } else {
        if (pauseStart == 0) {
            return;
        }
        offset -= static_cast<int64_t>(clock() - pauseStart);
        pauseStart = 0;
        LOG_DEBUG("Timer pause: %s", "false");
    }
}

void Timer::setTime(double seconds) {
    seekCount++;
    // A row at an extreme tempo can ask for any time at all (infinity, or NaN at row 0
    // of a tempo whose beat overflows): the clock holds at most MAX_SECONDS.
    if (std::isnan(seconds)) {
        seconds = 0.0;
    }
    seconds = std::min(seconds, MAX_SECONDS);
    if (seconds < 0) {
        start();
    } else {
        if (audio) {
            audio->setPosition(seconds);
        }
        if (!audioDrivesTime()) {
            double milliseconds = 1000.0 * seconds;
            int64_t whole = static_cast<int64_t>(milliseconds);
            // Measured from the clock now, not from the last update: the time that passed
            // since then (a pause and a seek key in one frame) must not be added to the
            // time sought.
            offset += whole - static_cast<int64_t>(clockMilliseconds());
            seekFraction = milliseconds - static_cast<double>(whole);
        }
    }
    refresh(true);
}

void Timer::start() {
    uint64_t now = clock();
    start_ = now;
    offset = 0;
    time = 0;
    seekFraction = 0.0;
    if (paused) {
        pauseStart = now;
        if (audio) {
            audio->pause(true);
        }
    }
    setTime(0);
    refresh(true);
}

void Timer::synchronizeToAudio(Audio *newAudio) {
    audio = newAudio;
    if (AudioSettings::getInstance().timeSource) {
        if (newAudio) {
            LOG_TRACE("Timer synchronized to audio");
        } else {
            LOG_TRACE("Timer synchronization to audio removed");
        }
    }
}
