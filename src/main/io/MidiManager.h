// The MIDI controllers of the process, in the order they were added. The player gives
// it the demo clock that stamps their events and releases them at exit.
#pragma once

#include <vector>

class MidiController;
class Timer;

class MidiManager {
public:
    static MidiManager &getInstance();

    void setTimer(const Timer *timer) { this->timer = timer; }
    std::vector<MidiController *> getMidiControllers() const { return controllers; }
    // A new, not yet initialised controller, owned by the manager.
    MidiController *addMidiController();
    // Disconnects, de-initialises and deletes every controller.
    bool exit();

private:
    MidiManager() = default;
    ~MidiManager();
    MidiManager(const MidiManager &) = delete;
    MidiManager &operator=(const MidiManager &) = delete;

    std::vector<MidiController *> controllers;
    const Timer *timer = nullptr;
};
