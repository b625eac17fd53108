// Starting the demo's music for the frame loop.
#include "audio/DemoMusic.h"

#include "Logger.h"
#include "Settings.h"
#include "audio/Audio.h"
#include "time/Timer.h"

void startDemoMusic(Audio &audio, Timer &timer) {
    const std::string song = DemoSettings::getInstance().song;
    if (song.empty()) {
        return;
    }
    if (audio.load(song) && audio.play(song)) {
        LOG_TRACE("Playing '%s'", song.c_str());
        timer.synchronizeToAudio(&audio);
    }
}
