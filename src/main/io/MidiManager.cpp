// See MidiManager.h.
#include "io/MidiManager.h"

#include "Logger.h"
#include "io/MidiControllerRtMidi.h"

MidiManager &MidiManager::getInstance() {
    // Built on the first call; its destructor at program exit runs exit() for any controllers
    // still held.
    static MidiManager instance;
    return instance;
}

MidiManager::~MidiManager() {
    exit();
}

MidiController *MidiManager::addMidiController() {
    // The timer is read now, so a later setTimer does not reach this controller.
    MidiController *controller = MidiControllerRtMidi::newInstance(timer);
    if (!controller) {
        LOG_FATAL("MIDI controller could not be created. Out of memory?");
        return nullptr;
    }
    controllers.push_back(controller);
    return controller;
}

bool MidiManager::exit() {
    if (controllers.empty()) {
        return true;
    }
    LOG_DEBUG("Cleaning up MIDI %d controllers", static_cast<int>(controllers.size()));
    for (MidiController *controller : controllers) {
        controller->disconnect();
        controller->deinit();
        delete controller;
    }
    // Emptying the list makes a later exit, such as the destructor's, return at once.
    controllers.clear();
    return true;
}
