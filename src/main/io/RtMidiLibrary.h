// The MIDI library, opened the first time a MIDI controller starts: a demo without MIDI
// starts without reading and relocating it and the JACK and database libraries it
// brings. Its C functions, plus the two things they leave out (the error callback and
// whether a port is open), which go through the input object's virtual functions: a
// virtual call needs no symbol of the library.
#pragma once

#include <rtmidi/RtMidi.h>
#include <rtmidi/rtmidi_c.h>

struct RtMidiLibrary {
    decltype(&::rtmidi_get_compiled_api) getCompiledApi = nullptr;
    decltype(&::rtmidi_api_name) apiName = nullptr;
    decltype(&::rtmidi_in_create) inCreate = nullptr;
    decltype(&::rtmidi_in_free) inFree = nullptr;
    decltype(&::rtmidi_in_get_current_api) inGetCurrentApi = nullptr;
    decltype(&::rtmidi_get_port_count) getPortCount = nullptr;
    decltype(&::rtmidi_get_port_name) getPortName = nullptr;
    decltype(&::rtmidi_open_port) openPort = nullptr;
    decltype(&::rtmidi_close_port) closePort = nullptr;
    decltype(&::rtmidi_in_ignore_types) inIgnoreTypes = nullptr;
    decltype(&::rtmidi_in_set_callback) inSetCallback = nullptr;
    decltype(&::rtmidi_in_cancel_callback) inCancelCallback = nullptr;
};

// The library's functions, opened on the first call; none when the library or one of
// its functions is missing (an ERROR says so, once).
const RtMidiLibrary *rtMidiLibrary();

// From here on the input's errors and warnings reach `callback` instead of being thrown
// (the C functions would catch them and keep a message that is already freed) or
// printed to standard error.
void setRtMidiErrorCallback(RtMidiInPtr input, RtMidiErrorCallback callback, void *userData);
// Whether the input has a port open: a port that fails to open only reaches the error
// callback.
bool isRtMidiPortOpen(RtMidiInPtr input);
