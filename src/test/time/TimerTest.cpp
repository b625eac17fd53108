// Demo clock on a hand-driven clock: start, pause, seek, audio time source and beats.
#include "Settings.h"
#include "audio/Audio.h"
#include "support/TestSupport.h"
#include "time/Timer.h"

#include <gtest/gtest.h>

namespace {

// Audio whose position the test sets; records what the clock asks of it.
class FakeAudio : public Audio {
public:
    bool init() override { return true; }
    bool exit() override { return true; }
    void pause(bool flag) override { paused = flag; }
    void setDuration(const std::string &, double) override {}
    bool load(const std::string &) override { return true; }
    bool play(const std::string &) override { return true; }
    void stop() override {}
    void setPosition(double seconds) override {
        position = seconds;
        moves++;
    }
    double getPosition() override { return position; }
    uint64_t getPositionMoves() override { return moves; }
    double getSampleRate() override { return 44100; }
    bool isPaused() override { return paused; }
    AudioFile *getAudioFile() override { return nullptr; }
    std::vector<std::string> getAudioDevices() override { return {}; }

    double position = 0;
    bool paused = false;
    uint64_t moves = 0;
};

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { fakeclock::set(fakeclock::START); }
    void TearDown() override { resetEngineState(); }

    // Moves the system clock and lets the player's per-frame update run.
    void after(uint64_t milliseconds) {
        fakeclock::advance(milliseconds);
        timer.update();
    }

    Timer timer{fakeclock::now};
};

TEST_F(TimerTest, RunsFromZeroWithSecondsAndBeats) {
    EXPECT_EQ(timer.getTimeInMilliseconds(), 0u);
    timer.start();
    timer.setBeatsPerMinute(120);
    after(1500);
    EXPECT_EQ(timer.getTimeInMilliseconds(), 1500u);
    EXPECT_DOUBLE_EQ(timer.getTimeInSeconds(), 1.5);
    EXPECT_DOUBLE_EQ(timer.getTimeInBeats(), 3.0);
    EXPECT_EQ(timer.getTimePoint().getMilliseconds(), 1500u);
    // Reading does not recompute: the value is that of the last update.
    fakeclock::advance(100);
    EXPECT_EQ(timer.getTimeInMilliseconds(), 1500u);
}

TEST_F(TimerTest, PauseHoldsTheTimeAndResumeContinuesFromIt) {
    timer.start();
    after(2000);
    timer.pause(true);
    after(3000);
    timer.pause(true);  // a second pause keeps the first pause start
    after(2000);
    EXPECT_EQ(timer.getTimeInMilliseconds(), 2000u);
    timer.pause(false);
    timer.update();
    EXPECT_EQ(timer.getTimeInMilliseconds(), 2000u);
    after(250);
    EXPECT_EQ(timer.getTimeInMilliseconds(), 2250u);
    timer.pause(false);  // resuming a running clock changes nothing
    after(250);
    EXPECT_EQ(timer.getTimeInMilliseconds(), 2500u);
}

TEST_F(TimerTest, SeekWhilePausedHoldsThenRunsOn) {
    timer.start();
    after(700);
    timer.pause(true);
    timer.setTime(10);
    EXPECT_EQ(timer.getTimeInMilliseconds(), 10000u);
    after(5000);
    EXPECT_EQ(timer.getTimeInMilliseconds(), 10000u);
    timer.pause(false);
    after(40);
    EXPECT_EQ(timer.getTimeInMilliseconds(), 10040u);
}

TEST_F(TimerTest, NegativeSeekRestartsAtZeroInBothPauseStates) {
    for (bool paused : {false, true}) {
        timer.start();
        after(4321);
        timer.pause(paused);
        timer.setTime(-1);
        EXPECT_EQ(timer.getTimeInMilliseconds(), 0u) << paused;
        after(100);
        EXPECT_EQ(timer.getTimeInMilliseconds(), paused ? 0u : 100u) << paused;
        timer.pause(false);
    }
}

TEST_F(TimerTest, AudioDrivesTheTimeOnlyWhenItIsTheTimeSource) {
    FakeAudio audio;
    timer.synchronizeToAudio(&audio);
    timer.start();
    EXPECT_DOUBLE_EQ(audio.position, 0.0);

    AudioSettings::getInstance().timeSource = true;
    audio.position = 12.3456;
    after(1);
    EXPECT_EQ(timer.getTimeInMilliseconds(), 12345u);
    timer.setTime(3.5);
    EXPECT_DOUBLE_EQ(audio.position, 3.5);
    EXPECT_EQ(timer.getTimeInMilliseconds(), 3500u);
    timer.pause(true);
    EXPECT_TRUE(audio.paused);
    timer.pause(false);
    EXPECT_FALSE(audio.paused);

    // A time source without music: the system clock as usual.
    timer.synchronizeToAudio(nullptr);
    timer.start();
    after(800);
    EXPECT_EQ(timer.getTimeInMilliseconds(), 800u);
}

// The music's position steps back without moving: a late callback counts on from fewer
// samples, a pause drops the time since the last callback. Each frame's time is the
// one before or later; a pause holds the frame's time; a seek or the music's own move
// (a looping song starting over) goes anywhere.
TEST_F(TimerTest, AClockThatFollowsTheMusicGoesBackOnlyWhenTheMusicMoves) {
    FakeAudio audio;
    AudioSettings::getInstance().timeSource = true;
    timer.synchronizeToAudio(&audio);
    timer.start();
    enum Step { UPDATE, PAUSE, RESUME, SEEK, LOOP };
    const struct {
        Step step;
        double position;  // the audio's position then (where the seek goes for SEEK)
        uint64_t time;    // the clock's milliseconds after the step's update
    } steps[] = {
        {UPDATE, 1.000, 1000},
        {UPDATE, 0.950, 1000},  // a late callback
        {UPDATE, 0.999, 1000},
        {UPDATE, 1.020, 1020},  // caught up
        {PAUSE, 0.980, 1020},  // the samples mixed, before the frame shown
        {UPDATE, 0.980, 1020},
        {UPDATE, 1.050, 1020},  // a buffer mixed between the frame and the pause
        {RESUME, 0.990, 1020},
        {UPDATE, 1.010, 1020},
        {UPDATE, 1.030, 1030},
        {SEEK, 0.500, 500},
        {UPDATE, 0.480, 500},
        {UPDATE, 0.520, 520},
        {PAUSE, 0.510, 520},
        {SEEK, 0.250, 250},  // paused
        {UPDATE, 0.250, 250},
        {RESUME, 0.250, 250},
        {UPDATE, 3.900, 3900},
        {LOOP, 0.100, 100},
        {UPDATE, 0.090, 100},
        {UPDATE, 0.150, 150},
    };
    for (const auto &entry : steps) {
        SCOPED_TRACE("to " + std::to_string(entry.time) + " ms");
        switch (entry.step) {
        case PAUSE:
            timer.pause(true);
            EXPECT_TRUE(audio.paused);
            break;
        case RESUME:
            timer.pause(false);
            EXPECT_FALSE(audio.paused);
            break;
        case SEEK:
            timer.setTime(entry.position);
            EXPECT_DOUBLE_EQ(audio.position, entry.position);
            EXPECT_EQ(timer.getTimeInMilliseconds(), entry.time);
            break;
        case LOOP:
            audio.moves++;
            break;
        case UPDATE:
            break;
        }
        audio.position = entry.position;
        after(10);
        EXPECT_EQ(timer.getTimeInMilliseconds(), entry.time);
    }
}

TEST_F(TimerTest, BeatConversionsAtTheDefaultTempo) {
    EXPECT_DOUBLE_EQ(timer.getBeatsPerMinute(), 100.0);
    EXPECT_DOUBLE_EQ(timer.getBeatInSeconds(), 0.6);
    timer.start();
    timer.setTimeInBeats(8);
    EXPECT_EQ(timer.getTimeInMilliseconds(), 4800u);
    EXPECT_NEAR(timer.getTimeInBeats(), 8.0, 1e-12);
}

// A row of a sync editor at 120 bpm and 8 rows per beat is 62.5 ms: the clock counts
// 62 whole milliseconds but seconds and beats keep the half, also as the clock runs on;
// the audio's position is exact the same way.
TEST_F(TimerTest, ASeekKeepsItsFractionOfAMillisecond) {
    timer.setBeatsPerMinute(120);
    timer.start();
    timer.pause(true);
    timer.setTime(0.0625);
    EXPECT_EQ(timer.getTimeInMilliseconds(), 62u);
    EXPECT_DOUBLE_EQ(timer.getTimeInSeconds(), 0.0625);
    EXPECT_DOUBLE_EQ(timer.getTimeInBeats(), 0.125);
    after(500);
    EXPECT_DOUBLE_EQ(timer.getTimeInSeconds(), 0.0625);
    timer.pause(false);
    after(10);
    EXPECT_EQ(timer.getTimeInMilliseconds(), 72u);
    EXPECT_DOUBLE_EQ(timer.getTimeInSeconds(), 0.0725);
    timer.start();
    EXPECT_EQ(timer.getTimeInSeconds(), 0.0);

    FakeAudio audio;
    timer.synchronizeToAudio(&audio);
    AudioSettings::getInstance().timeSource = true;
    audio.position = 12.3456;
    after(1);
    EXPECT_EQ(timer.getTimeInMilliseconds(), 12345u);
    EXPECT_DOUBLE_EQ(timer.getTimeInSeconds(), 12.3456);
}

}  // namespace
