// A MIDI controller on the RtMidi library. Library errors never escape: a machine
// without a MIDI system (no ALSA sequencer, no JACK server) gets an ERROR and false.
#pragma once

#include "io/MidiController.h"

#include <memory>
#include <string>

class RtMidiIn;

class MidiControllerRtMidi : public MidiController {
public:
    static MidiControllerRtMidi *newInstance(const Timer *timer);

    explicit MidiControllerRtMidi(const Timer *timer);
    ~MidiControllerRtMidi() override;

    bool init() override;
    bool deinit() override;
    std::vector<MidiPort> listAvailablePorts() override;
    bool connect(uint32_t port) override;
    bool disconnect() override;

    // The name of the MIDI system in use ("" before init).
    std::string getApiName() const;

private:
    bool createInput();

    std::unique_ptr<RtMidiIn> input;
};
