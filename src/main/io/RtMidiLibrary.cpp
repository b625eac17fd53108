#include "io/RtMidiLibrary.h"

#include "io/LibraryLoader.h"

namespace {

bool resolveAll(const LibraryLoader &library, RtMidiLibrary &found) {
    return library.resolve("rtmidi_get_compiled_api", found.getCompiledApi) &&
           library.resolve("rtmidi_api_name", found.apiName) &&
           library.resolve("rtmidi_in_create", found.inCreate) &&
           library.resolve("rtmidi_in_free", found.inFree) &&
           library.resolve("rtmidi_in_get_current_api", found.inGetCurrentApi) &&
           library.resolve("rtmidi_get_port_count", found.getPortCount) &&
           library.resolve("rtmidi_get_port_name", found.getPortName) &&
           library.resolve("rtmidi_open_port", found.openPort) &&
           library.resolve("rtmidi_close_port", found.closePort) &&
           library.resolve("rtmidi_in_ignore_types", found.inIgnoreTypes) &&
           library.resolve("rtmidi_in_set_callback", found.inSetCallback) &&
           library.resolve("rtmidi_in_cancel_callback", found.inCancelCallback);
}

const RtMidiLibrary *openLibrary() {
    // Kept open for the rest of the run: its input threads live as long as the controllers.
    static LibraryLoader library("librtmidi");
    static RtMidiLibrary functions;
    const bool opened = library.loadFunctions(
        [](const LibraryLoader &loaded) { return resolveAll(loaded, functions); },
        "MIDI is unavailable", "the MIDI library");
    return opened ? &functions : nullptr;
}

// The C functions create an RtMidiIn and keep it in the wrapper. It is reached as the
// base class alone, whose functions are pure virtual: seen as an RtMidiIn, the compiler
// may bind a call to the header's inline body, which needs the library's symbols. The
// sanitizers' check of the object's dynamic type would need its type information, which
// is the library's too.
#if defined(__clang__) || defined(__GNUC__)
#define WITHOUT_TYPE_CHECK __attribute__((no_sanitize("vptr")))
#else
#define WITHOUT_TYPE_CHECK
#endif

WITHOUT_TYPE_CHECK RtMidi &inputObject(RtMidiInPtr input) {
    return *static_cast<RtMidi *>(input->ptr);
}

}  // namespace

const RtMidiLibrary *rtMidiLibrary() {
    static const RtMidiLibrary *opened = openLibrary();
    return opened;
}

WITHOUT_TYPE_CHECK void setRtMidiErrorCallback(RtMidiInPtr input, RtMidiErrorCallback callback, void *userData) {
    inputObject(input).setErrorCallback(callback, userData);
}

WITHOUT_TYPE_CHECK bool isRtMidiPortOpen(RtMidiInPtr input) {
    return inputObject(input).isPortOpen();
}
