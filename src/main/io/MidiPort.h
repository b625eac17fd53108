// One MIDI input port as the MIDI library numbers and names it, and whether a
// controller has it open.
#pragma once

#include <cstdint>
#include <string>

struct MidiPort {
    MidiPort() = default;
    MidiPort(int32_t index, const std::string &name) : index(index), name(name) {}

    int32_t index = 0;
    std::string name;
    bool connected = false;
};
