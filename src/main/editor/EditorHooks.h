// What the editor asks of subsystems that live outside the player core: hot reload
// and MIDI. The player connects each hook when it starts those subsystems; a hook
// left empty shows its menu item or button disabled instead of pretending to act.
#pragma once

#include <functional>
#include <string>
#include <vector>

class File;

struct EditorHooks {
    // Queues one file for reload on the next frame (the file viewer's "Reload").
    std::function<void(File &)> markFileForRefresh;
    // True while MIDI controllers are connected ("Midi" is ticked then).
    std::function<bool()> hasMidiControllers;
    // Replaces the controllers by one connected to the first input port; true on success.
    std::function<bool()> connectMidiControllers;
    // Disconnects and removes every controller.
    std::function<void()> disconnectMidiControllers;
    // The compact JSON text of every event whose demo time has come, oldest first,
    // over all controllers; each event is handed out once.
    std::function<std::vector<std::string>()> takeNewMidiEvents;

    bool hasMidi() const {
        return hasMidiControllers && connectMidiControllers && disconnectMidiControllers && takeNewMidiEvents;
    }
};

EditorHooks &editorHooks();
