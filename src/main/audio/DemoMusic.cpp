// Loading and starting the demo's music for the frame loop, and holding the demo's end for it.
#include "audio/DemoMusic.h"

#include "Logger.h"
#include "Settings.h"
#include "audio/Audio.h"
#include "audio/AudioFileOgg.h"
#include "audio/AudioSdl.h"
#include "io/MemoryManager.h"
#include "time/SystemTime.h"
#include "time/Timer.h"

namespace {

// Longest the end of a demo waits for music that does not move on.
constexpr uint64_t STALLED_MUSIC_MS = 2000;

}  // namespace

void loadDemoMusic(Audio &audio) {
    const std::string song = DemoSettings::getInstance().song;
    if (song.empty()) {
        return;
    }
    AudioFile *file = MemoryManager<AudioFile>::getInstance().getResource(song, false);
    if (!file || !file->exists() || !file->isFile()) {
        LOG_FATAL("File not found: '%s'. It is the \"song\" of script.json.%s", song.c_str(),
                  AudioFileOgg::notFoundReason(song).c_str());
        return;
    }
    // The reason (not Ogg Vorbis, damaged, an unplayable rate) is logged by the decode.
    if (!file->getPcm() && !file->load(false)) {
        LOG_FATAL("Could not load audio: '%s' does not decode as Ogg Vorbis. It is the \"song\" of script.json.",
                  song.c_str());
        return;
    }
    if (!audio.load(song)) {
        return;
    }
    // Playing sets the same length; the demo's first frame, drawn before that, sees it too.
    DemoSettings &demo = DemoSettings::getInstance();
    if (demo.length < 0.0 && file->getLength() > 0.0) {
        demo.length = file->getLength();
    }
}

bool startDemoMusic(Audio &audio, Timer &timer) {
    const std::string song = DemoSettings::getInstance().song;
    if (song.empty() || !audio.play(song)) {
        return false;
    }
    LOG_TRACE("Playing '%s'", song.c_str());
    // The clock restarts with the song before it follows it: restarting a clock that
    // follows the song would seek the song back to the start it has just left.
    timer.start();
    timer.synchronizeToAudio(&audio);
    if (timer.isPaused()) {
        audio.pause(true);
    }
    return true;
}

bool isDemoMusicStillPlaying(Audio &audio, double demoLength) {
    auto *output = dynamic_cast<AudioSdl *>(&audio);
    const AudioFile *music = audio.getAudioFile();
    if (!output || !music || music->getLength() != demoLength) {
        return false;
    }
    const double left = output->getMusicSecondsLeft();
    // Where the wait last saw the music move on.
    static double lastLeft = 0.0;
    static uint64_t movedAtMs = 0;
    const uint64_t now = SystemTime::getMonotonicTimeInMilliseconds();
    if (!(left > 0.0)) {
        lastLeft = 0.0;
        return false;
    }
    if (left != lastLeft) {
        lastLeft = left;
        movedAtMs = now;
    }
    return now - movedAtMs < STALLED_MUSIC_MS;
}
