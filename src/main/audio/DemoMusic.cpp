// Loading and starting the demo's music for the frame loop.
#include "audio/DemoMusic.h"

#include "Logger.h"
#include "Settings.h"
#include "audio/Audio.h"
#include "audio/AudioFileOgg.h"
#include "time/Timer.h"

void loadDemoMusic(Audio &audio) {
    const std::string song = DemoSettings::getInstance().song;
    if (song.empty() || !audio.load(song)) {
        return;
    }
    // Playing sets the same length; the demo's first frame, drawn before that, sees it too.
    DemoSettings &demo = DemoSettings::getInstance();
    AudioFile *file = MemoryManager<AudioFile>::getInstance().getResource(song, false);
    if (demo.length < 0.0 && file && file->getLength() > 0.0) {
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
