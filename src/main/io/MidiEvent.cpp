// Status decoding and the JSON form of MIDI events.
#include "io/MidiEvent.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Status values that decodeStatus accepts as types. The undefined system statuses 0xF4, 0xF5, 0xF9
// and 0xFD are absent, so they stay MIDI_EVENT_UNKNOWN.
const int32_t KNOWN_TYPES[] = {
    MIDI_EVENT_NOTE_OFF,         MIDI_EVENT_NOTE_ON,       MIDI_EVENT_POLYPHONIC_KEY_PRESSURE,
    MIDI_EVENT_CONTROL_CHANGE,   MIDI_EVENT_PROGRAM_CHANGE, MIDI_EVENT_CHANNEL_PRESSURE,
    MIDI_EVENT_PITCH_BEND,       MIDI_EVENT_SYSTEM_EXCLUSIVE, MIDI_EVENT_TIME_CODE_QUARTER_FRAME,
    MIDI_EVENT_SONG_POSITION_POINTER, MIDI_EVENT_SONG_SELECT, MIDI_EVENT_TUNE_REQUEST,
    MIDI_EVENT_END_OF_EXCLUSIVE, MIDI_EVENT_TIMING_CLOCK,  MIDI_EVENT_START,
    MIDI_EVENT_CONTINUE,         MIDI_EVENT_STOP,          MIDI_EVENT_ACTIVE_SENSING,
    MIDI_EVENT_SYSTEM_RESET,
};

// The library reports the delta with more digits than it measures.
double toFifteenDigits(double value) {
    char text[64];
    // %.15g keeps fifteen significant digits, and strtod reads the rounded text back, so
    // 0.30000000000000004 becomes 0.3.
    snprintf(text, sizeof(text), "%.15g", value);
    return strtod(text, nullptr);
}

}  // namespace

void MidiEvent::decodeStatus() {
    // Both are reset first, so an empty message leaves MIDI_EVENT_UNKNOWN and -1.
    type = MIDI_EVENT_UNKNOWN;
    channel = -1;
    if (message.empty()) {
        return;
    }
    int32_t status = message[0];
    int32_t candidate = status;
    // Channel messages carry the type in the high nibble and the channel, 0 to 15, in the low one,
    // given as 1 to 16: 0x93 gives note on, channel 4. System statuses from 0xF0 up keep the whole
    // byte and channel -1.
    if (status <= 0xEF) {
        candidate = status & 0xF0;
        channel = (status & 0x0F) + 1;
    }
    if (std::find(std::begin(KNOWN_TYPES), std::end(KNOWN_TYPES), candidate) != std::end(KNOWN_TYPES)) {
        type = candidate;
    }
}

std::string MidiEvent::toJsonString() const {
    nlohmann::ordered_json json;
    json["demoTime"] = demoTime;
    json["deltaTime"] = toFifteenDigits(deltaTime);
    json["type"] = type;
    json["channel"] = channel;
    json["message"] = message;
    return json.dump();
}
