// RtMidi behind MidiController, through the library opened at run time. RtMidi reports
// errors by throwing until an error callback is installed, and its automatic choice of
// MIDI system gives up at the first system that fails (ALSA without a sequencer), so
// each compiled system is tried in turn and the error callback goes in as soon as an
// input exists. The C functions catch what is thrown before that; the message they keep
// is already freed, so it is never read (the library printed it to standard error).
#include "io/MidiControllerRtMidi.h"

#include "Logger.h"
#include "io/RtMidiLibrary.h"

#include <new>

namespace {

const char *CLIENT_NAME = "RtMidi Input Client";
const char *PORT_NAME = "RtMidi Input";
const unsigned int QUEUE_LIMIT = 100;
// Long enough for any port name seen so far; a longer one takes a second call.
const size_t PORT_NAME_BUFFER = 256;

void rtMidiCallback(double deltaTime, const unsigned char *message, size_t size, void *userData) {
    MidiController *controller = static_cast<MidiController *>(userData);
    if (!controller) {
        LOG_FATAL("Configuration issue, midi controller should be defined");
        return;
    }
    std::vector<uint8_t> bytes;
    if (message) {
        bytes.assign(message, message + size);
    }
    controller->addEvent(deltaTime, bytes);
}

void rtMidiErrorCallback(RtMidiError::Type, const std::string &errorText, void *) {
    LOG_WARNING("MIDI error occurred: '%s'", errorText.c_str());
}

bool isRealApi(RtMidiApi api) {
    return api != RTMIDI_API_UNSPECIFIED && api != RTMIDI_API_RTMIDI_DUMMY;
}

std::vector<RtMidiApi> compiledApis(const RtMidiLibrary &library) {
    int count = library.getCompiledApi(nullptr, 0);
    std::vector<RtMidiApi> apis(count > 0 ? static_cast<size_t>(count) : 0);
    if (!apis.empty()) {
        int written = library.getCompiledApi(apis.data(), static_cast<unsigned int>(apis.size()));
        apis.resize(written > 0 ? static_cast<size_t>(written) : 0);
    }
    return apis;
}

std::string apiName(const RtMidiLibrary &library, RtMidiApi api) {
    const char *name = library.apiName(api);
    return name ? name : "";
}

// A call the library failed: with the error callback installed nothing is thrown any
// more, but a failed call's result (a port count of UINT_MAX) must never be used.
bool failed(RtMidiWrapper *input, const char *call) {
    if (input->ok) {
        return false;
    }
    input->ok = true;
    LOG_WARNING("MIDI error occurred: '%s failed'", call);
    return true;
}

std::string portName(const RtMidiLibrary &library, RtMidiWrapper *input, unsigned int index) {
    std::vector<char> buffer(PORT_NAME_BUFFER);
    for (int attempt = 0; attempt < 2; attempt++) {
        int size = static_cast<int>(buffer.size());
        int length = library.getPortName(input, index, buffer.data(), &size);
        if (length < 0 || failed(input, "rtmidi_get_port_name")) {
            return "";
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<size_t>(length));
        }
        buffer.resize(static_cast<size_t>(length) + 1);
    }
    // The port was renamed between the calls: what the last one wrote.
    return std::string(buffer.data());
}

}  // namespace

MidiControllerRtMidi *MidiControllerRtMidi::newInstance(const Timer *timer) {
    MidiControllerRtMidi *controller = new (std::nothrow) MidiControllerRtMidi(timer);
    if (!controller) {
        LOG_FATAL("Could not allocate memory for midi controller");
    }
    return controller;
}

MidiControllerRtMidi::MidiControllerRtMidi(const Timer *timer) : MidiController(timer) {}

MidiControllerRtMidi::~MidiControllerRtMidi() {
    disconnect();
    deinit();
}

bool MidiControllerRtMidi::createInput() {
    const RtMidiLibrary *opened = rtMidiLibrary();
    if (!opened) {
        return false;
    }
    std::vector<RtMidiApi> apis = compiledApis(*opened);
    apis.insert(apis.begin(), RTMIDI_API_UNSPECIFIED);
    std::string failedApis;
    for (RtMidiApi api : apis) {
        RtMidiWrapper *created = nullptr;
        try {
            created = opened->inCreate(api, CLIENT_NAME, QUEUE_LIMIT);
        } catch (const std::bad_alloc &) {
            LOG_FATAL("No memory to initialize RtMidiIn");
            return false;
        }
        if (created && created->ok && created->ptr) {
            library = opened;
            input = created;
            // From here on errors come to the callback instead of being thrown.
            setRtMidiErrorCallback(input, rtMidiErrorCallback, this);
            return true;
        }
        if (created) {
            opened->inFree(created);
        }
        failedApis += (failedApis.empty() ? "" : ", ") + apiName(*opened, api);
    }
    LOG_ERROR("Could not open any MIDI system. error:'%s'", (failedApis + " could not be opened").c_str());
    return false;
}

bool MidiControllerRtMidi::init() {
    if (!input && !createInput()) {
        return false;
    }
    std::vector<RtMidiApi> apis = compiledApis(*library);
    if (apis.empty()) {
        LOG_ERROR("Trying to init MIDI but no RtMidi API implementations available");
        return false;
    }
    bool usable = false;
    for (RtMidiApi api : apis) {
        LOG_TRACE("RtMidi API available: '%s'", apiName(*library, api).c_str());
        usable = usable || isRealApi(api);
    }
    if (!usable) {
        LOG_ERROR("No proper RtMidi API implementation found... can't support MIDI");
        return false;
    }
    return true;
}

bool MidiControllerRtMidi::deinit() {
    if (input) {
        // The input thread must not deliver to a callback the library is about to free.
        if (input->data) {
            library->closePort(input);
            library->inCancelCallback(input);
        }
        library->inFree(input);
        input = nullptr;
    }
    return true;
}

std::string MidiControllerRtMidi::getApiName() const {
    return input ? apiName(*library, library->inGetCurrentApi(input)) : "";
}

std::vector<MidiPort> MidiControllerRtMidi::listAvailablePorts() {
    std::vector<MidiPort> ports;
    if (!input) {
        LOG_FATAL("Not initialized, must not call");
        return ports;
    }
    unsigned int count = library->getPortCount(input);
    if (failed(input, "rtmidi_get_port_count")) {
        return ports;
    }
    if (count == 0) {
        LOG_TRACE("No MIDI ports available!");
        return ports;
    }
    for (unsigned int i = 0; i < count; i++) {
        std::string name = portName(*library, input, i);
        LOG_TRACE("Input port #%u: %s", i, name.c_str());
        ports.emplace_back(static_cast<int32_t>(i), name);
    }
    return ports;
}

bool MidiControllerRtMidi::connect(uint32_t portNumber) {
    if (!input) {
        LOG_FATAL("Not initialized, must not call");
        return false;
    }
    LOG_DEBUG("Attempting to connect MIDI port %u", portNumber);
    // Opening a port that is not there (a device unplugged since the listing, or no
    // MIDI server) must fail here: the library would try regardless.
    unsigned int count = library->getPortCount(input);
    if (failed(input, "rtmidi_get_port_count")) {
        return false;
    }
    if (portNumber >= count) {
        LOG_WARNING("MIDI port not available #%u", portNumber);
        return false;
    }
    if (port.connected) {
        disconnect();
    }
    port.index = static_cast<int32_t>(portNumber);
    port.name = portName(*library, input, portNumber);
    // Events may arrive as soon as the port is open: the callback comes first.
    library->inIgnoreTypes(input, false, false, false);
    library->inSetCallback(input, rtMidiCallback, this);
    library->openPort(input, portNumber, PORT_NAME);
    // An invalid port or a device that went away only reaches the error callback.
    if (failed(input, "rtmidi_open_port") || !isRtMidiPortOpen(input)) {
        library->inCancelCallback(input);
        LOG_WARNING("MIDI port could not be opened #%u: %s", portNumber, port.name.c_str());
        return false;
    }
    port.connected = true;
    LOG_INFO("MIDI port open #%u: %s", portNumber, port.name.c_str());
    return true;
}

bool MidiControllerRtMidi::disconnect() {
    if (!port.connected) {
        return true;
    }
    if (input) {
        library->closePort(input);
        library->inCancelCallback(input);
    }
    port.connected = false;
    LOG_DEBUG("MIDI port closed #%u: %s", static_cast<unsigned int>(port.index), port.name.c_str());
    return true;
}
