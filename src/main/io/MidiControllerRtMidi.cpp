// RtMidi behind MidiController. RtMidi reports errors by throwing until an error
// callback is installed, and its automatic choice of MIDI system gives up at the first
// system that fails (ALSA without a sequencer), so each compiled system is tried in
// turn and every call is guarded.
#include "io/MidiControllerRtMidi.h"

#include "Logger.h"

#include <rtmidi/RtMidi.h>

#include <new>

namespace {

const char *CLIENT_NAME = "RtMidi Input Client";
const char *PORT_NAME = "RtMidi Input";
const unsigned int QUEUE_LIMIT = 100;

void rtMidiCallback(double deltaTime, std::vector<unsigned char> *message, void *userData) {
    MidiController *controller = static_cast<MidiController *>(userData);
    if (!controller) {
        LOG_FATAL("Configuration issue, midi controller should be defined");
        return;
    }
    if (message) {
        controller->addEvent(deltaTime, *message);
    }
}

void rtMidiErrorCallback(RtMidiError::Type, const std::string &errorText, void *) {
    LOG_WARNING("MIDI error occurred: '%s'", errorText.c_str());
}

bool isRealApi(RtMidi::Api api) {
    return api != RtMidi::UNSPECIFIED && api != RtMidi::RTMIDI_DUMMY;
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
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    apis.insert(apis.begin(), RtMidi::UNSPECIFIED);
    std::string lastError;
    for (RtMidi::Api api : apis) {
        try {
            input = std::make_unique<RtMidiIn>(api, CLIENT_NAME, QUEUE_LIMIT);
            // From here on errors come to the callback instead of being thrown.
            input->setErrorCallback(rtMidiErrorCallback, this);
            return true;
        } catch (const RtMidiError &error) {
            lastError = error.getMessage();
            input.reset();
        } catch (const std::bad_alloc &) {
            LOG_FATAL("No memory to initialize RtMidiIn");
            return false;
        }
    }
    LOG_ERROR("Could not open any MIDI system. error:'%s'", lastError.c_str());
    return false;
}

bool MidiControllerRtMidi::init() {
    if (!input && !createInput()) {
        return false;
    }
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    if (apis.empty()) {
        LOG_ERROR("Trying to init MIDI but no RtMidi API implementations available");
        return false;
    }
    bool usable = false;
    for (RtMidi::Api api : apis) {
        LOG_TRACE("RtMidi API available: '%s'", RtMidi::getApiName(api).c_str());
        usable = usable || isRealApi(api);
    }
    if (!usable) {
        LOG_ERROR("No proper RtMidi API implementation found... can't support MIDI");
        return false;
    }
    return true;
}

bool MidiControllerRtMidi::deinit() {
    input.reset();
    return true;
}

std::string MidiControllerRtMidi::getApiName() const {
    return input ? RtMidi::getApiName(input->getCurrentApi()) : "";
}

std::vector<MidiPort> MidiControllerRtMidi::listAvailablePorts() {
    std::vector<MidiPort> ports;
    if (!input) {
        LOG_FATAL("Not initialized, must not call");
        return ports;
    }
    try {
        unsigned int count = input->getPortCount();
        if (count == 0) {
            LOG_TRACE("No MIDI ports available!");
            return ports;
        }
        for (unsigned int i = 0; i < count; i++) {
            std::string name = input->getPortName(i);
            LOG_TRACE("Input port #%u: %s", i, name.c_str());
            ports.emplace_back(static_cast<int32_t>(i), name);
        }
    } catch (const RtMidiError &error) {
        LOG_WARNING("MIDI error occurred: '%s'", error.getMessage().c_str());
        ports.clear();
    }
    return ports;
}

bool MidiControllerRtMidi::connect(uint32_t portNumber) {
    if (!input) {
        LOG_FATAL("Not initialized, must not call");
        return false;
    }
    LOG_DEBUG("Attempting to connect MIDI port %u", portNumber);
    try {
        // Opening a port that is not there (a device unplugged since the listing, or no
        // MIDI server) must fail here: the library would try regardless.
        if (portNumber >= input->getPortCount()) {
            LOG_WARNING("MIDI port not available #%u", portNumber);
            return false;
        }
        if (port.connected) {
            disconnect();
        }
        port.index = static_cast<int32_t>(portNumber);
        port.name = input->getPortName(portNumber);
        // Events may arrive as soon as the port is open: the callback comes first.
        input->ignoreTypes(false, false, false);
        input->setCallback(rtMidiCallback, this);
        input->openPort(portNumber, PORT_NAME);
        // An invalid port or a device that went away only reaches the error callback.
        if (!input->isPortOpen()) {
            input->cancelCallback();
            LOG_WARNING("MIDI port could not be opened #%u: %s", portNumber, port.name.c_str());
            return false;
        }
    } catch (const RtMidiError &error) {
        LOG_WARNING("MIDI error occurred: '%s'", error.getMessage().c_str());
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
    try {
        if (input) {
            input->closePort();
            input->cancelCallback();
        }
    } catch (const RtMidiError &error) {
        LOG_WARNING("MIDI error occurred: '%s'", error.getMessage().c_str());
    }
    port.connected = false;
    LOG_DEBUG("MIDI port closed #%u: %s", static_cast<unsigned int>(port.index), port.name.c_str());
    return true;
}
