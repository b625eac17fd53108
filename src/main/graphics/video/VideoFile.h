// A video is an image whose texture shows the frame that belongs to the current demo
// time: scripts set its start time, speed, frame rate and looping, play it and draw
// it each frame. Cached by the video manager ("VideoFile") like images by theirs.
#pragma once

#include "graphics/Image.h"

#include <string>

class Timer;

class VideoFile : public Image {
public:
    explicit VideoFile(const std::string &name) : Image(name) {}

    virtual void setSpeed(double speed) = 0;
    virtual void setFps(double fps) = 0;
    virtual void setLoop(bool loop) = 0;
    virtual void play() = 0;
    virtual void setStartTime(float seconds) = 0;
    virtual void setTime(float seconds) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    // Brings the texture to the frame of the current demo time.
    virtual void draw() = 0;

    // The demo clock every video follows; the player sets its own. A slow decode holds
    // it back, so it is not const.
    static void setClock(Timer *timer);
    static Timer *getClock();
};

// The video of a name from the video manager: created (unloaded) on first use, none
// without a log entry when no video file of that name exists. For the lookups of
// script functions that take images and videos alike; the caller loads it.
VideoFile *findVideoFile(const std::string &name);
