// Connects the editor's menu items and dialogs to hot reload and MIDI, which live
// outside the player core; disconnecting them at exit leaves the items disabled.
#include "EnginePlayer.h"

#include "editor/EditorHooks.h"
#include "io/FileRefreshManager.h"
#include "io/MidiController.h"
#include "io/MidiManager.h"

namespace {

// Replaces the controllers by one connected to the first MIDI input port.
bool connectMidiControllers(MidiManager &midi) {
    midi.exit();
    bool connected = false;
    if (MidiController *controller = midi.addMidiController()) {
        if (controller->init() && !controller->listAvailablePorts().empty()) {
            connected = controller->connect(static_cast<uint32_t>(controller->listAvailablePorts().front().index));
        }
    }
    if (!connected) {
        midi.exit();
    }
    return connected;
}

}  // namespace

void EnginePlayer::connectEditorHooks() {
    EditorHooks &hooks = editorHooks();
    // The file viewer's "Reload" queues its file with the watcher's own list.
    hooks.markFileForRefresh = [this](File &file) { fileRefreshManager->markFileForRefresh(&file); };
    hooks.hasMidiControllers = [this] { return !midiManager->getMidiControllers().empty(); };
    hooks.connectMidiControllers = [this] { return connectMidiControllers(*midiManager); };
    hooks.disconnectMidiControllers = [this] { midiManager->exit(); };
    hooks.takeNewMidiEvents = [this] {
        std::vector<std::string> events;
        for (MidiController *controller : midiManager->getMidiControllers()) {
            for (const MidiEvent &event : controller->getNewEvents()) {
                events.push_back(event.toJsonString());
            }
        }
        return events;
    };
}

void EnginePlayer::disconnectEditorHooks() { editorHooks() = EditorHooks(); }
