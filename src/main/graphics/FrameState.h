// What the automatic shader uniforms and the 3D projection read of the running demo:
// its clock, its frame counter and the camera rendering uses. The player points these
// at its own when it starts and whenever its camera changes, so graphics never has to
// know the player.
#pragma once

#include <cstdint>

class Camera;
class Fps;
class Timer;

class FrameState {
public:
    static FrameState &getInstance();

    void setClock(const Timer *newTimer, const Fps *newFps);
    void setActiveCamera(const Camera *camera) { activeCamera = camera; }
    // The audio output's rate in Hz, read when a shader asks (0 until the music opened it).
    void setSampleRateSource(double (*source)()) { sampleRateSource = source; }
    double getSampleRate() const { return sampleRateSource ? sampleRateSource() : 0.0; }

    // Demo time; zero while no clock is set.
    double getTimeInSeconds() const;
    // The measured frame rate (frames per second over the last frames).
    double getFrameRate() const;
    // The frame rate shown to shaders as iFrameRate.
    double getFps() const;
    uint64_t getFrameCount() const;
    // The set camera, or a default one while none is set.
    const Camera &getActiveCamera() const;

private:
    const Timer *timer = nullptr;
    const Fps *fps = nullptr;
    const Camera *activeCamera = nullptr;
    double (*sampleRateSource)() = nullptr;
};
