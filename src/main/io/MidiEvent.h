// One MIDI message stamped with the demo time at which it arrived, its type and channel
// decoded from the status byte, and its compact JSON form for scripts and the editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum MidiEventType : int32_t {
    MIDI_EVENT_UNKNOWN = -1,
    MIDI_EVENT_NOTE_OFF = 0x80,
    MIDI_EVENT_NOTE_ON = 0x90,
    MIDI_EVENT_POLYPHONIC_KEY_PRESSURE = 0xA0,
    MIDI_EVENT_CONTROL_CHANGE = 0xB0,
    MIDI_EVENT_PROGRAM_CHANGE = 0xC0,
    MIDI_EVENT_CHANNEL_PRESSURE = 0xD0,
    MIDI_EVENT_PITCH_BEND = 0xE0,
    MIDI_EVENT_SYSTEM_EXCLUSIVE = 0xF0,
    MIDI_EVENT_TIME_CODE_QUARTER_FRAME = 0xF1,
    MIDI_EVENT_SONG_POSITION_POINTER = 0xF2,
    MIDI_EVENT_SONG_SELECT = 0xF3,
    MIDI_EVENT_TUNE_REQUEST = 0xF6,
    MIDI_EVENT_END_OF_EXCLUSIVE = 0xF7,
    MIDI_EVENT_TIMING_CLOCK = 0xF8,
    MIDI_EVENT_START = 0xFA,
    MIDI_EVENT_CONTINUE = 0xFB,
    MIDI_EVENT_STOP = 0xFC,
    MIDI_EVENT_ACTIVE_SENSING = 0xFE,
    MIDI_EVENT_SYSTEM_RESET = 0xFF,
};

struct MidiEvent {
    double demoTime = 0.0;
    double deltaTime = 0.0;
    int32_t type = MIDI_EVENT_UNKNOWN;
    int32_t channel = -1;
    std::vector<uint8_t> message;

    // Type and channel from the first byte of `message`.
    void decodeStatus();
    // {"demoTime":..,"deltaTime":..,"type":..,"channel":..,"message":[..]}, compact.
    std::string toJsonString() const;
};
