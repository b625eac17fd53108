// A MIDI controller on the RtMidi library, opened with the first controller that starts
// (io/RtMidiLibrary). Library errors never escape: a machine without a MIDI system (no
// ALSA sequencer, no JACK server) or without the library gets an ERROR and false.
#pragma once

#include "io/MidiController.h"

#include <string>

struct RtMidiLibrary;
struct RtMidiWrapper;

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

    // Set together: the library that created the input, and the input, none before init.
    const RtMidiLibrary *library = nullptr;
    RtMidiWrapper *input = nullptr;
};
