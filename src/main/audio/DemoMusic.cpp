// Starting the demo's music for the frame loop, and holding the demo's end for it.
#include "audio/DemoMusic.h"

#include "Logger.h"
#include "Settings.h"
#include "audio/AudioFileOgg.h"
#include "audio/AudioSdl.h"
#include "io/MemoryManager.h"
#include "time/Timer.h"

namespace {

// Longest the end of a demo waits for its music.
constexpr double MAX_END_WAIT_SECONDS = 1.0;

}  // namespace

void startDemoMusic(Audio &audio, Timer &timer) {
    const std::string song = DemoSettings::getInstance().song;
    if (song.empty()) {
        return;
    }
    AudioFile *file = MemoryManager<AudioFile>::getInstance().getResource(song, false);
    if (!file || !file->exists() || !file->isFile()) {
        LOG_FATAL("File not found: '%s'. It is the \"song\" of script.json.", song.c_str());
        return;
    }
    // The reason (not Ogg Vorbis, damaged, an unplayable rate) is logged by the decode.
    if (!file->getPcm() && !file->load(false)) {
        LOG_FATAL("Could not load audio: '%s' does not decode as Ogg Vorbis. It is the \"song\" of script.json.",
                  song.c_str());
        return;
    }
    if (audio.load(song) && audio.play(song)) {
        LOG_TRACE("Playing '%s'", song.c_str());
        timer.synchronizeToAudio(&audio);
    }
}

bool isDemoMusicStillPlaying(Audio &audio, double demoLength) {
    auto *output = dynamic_cast<AudioSdl *>(&audio);
    const AudioFile *music = audio.getAudioFile();
    if (!output || !music || music->getLength() != demoLength) {
        return false;
    }
    const double left = output->getMusicSecondsLeft();
    return left > 0.0 && left <= MAX_END_WAIT_SECONDS;
}
