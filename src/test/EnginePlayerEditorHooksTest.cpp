// The editor's reload and MIDI actions reach the watcher and the MIDI manager that the
// player started.
#include "support/PlayerTestSupport.h"

#include "editor/EditorHooks.h"
#include "io/File.h"
#include "io/FileRefreshManager.h"
#include "io/MidiController.h"
#include "io/MidiManager.h"

#include <cstdlib>

namespace {

using PlayerEditorHooksTest = PlayerTest;

TEST_F(PlayerEditorHooksTest, ReloadAndMidiActionsReachTheirSubsystems) {
    // No MIDI input anywhere: no sequencer on this machine, and a JACK server of a name
    // nobody runs, which the client must not start.
    setenv("JACK_DEFAULT_SERVER", "engine-editor-hooks-test-none", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    startPlayer();
    EditorHooks &hooks = editorHooks();
    ASSERT_TRUE(hooks.hasMidi());
    ASSERT_TRUE(static_cast<bool>(hooks.markFileForRefresh));

    // "Midi" without an input port fails and stays unticked.
    EXPECT_FALSE(hooks.connectMidiControllers());
    EXPECT_FALSE(hooks.hasMidiControllers());

    // The MIDI test log gets every controller's events whose time has come, once.
    MidiController *controller = MidiManager::getInstance().addMidiController();
    ASSERT_NE(controller, nullptr);
    controller->addEvent(0.0, {0x90, 60, 100});
    EXPECT_TRUE(hooks.hasMidiControllers());
    std::vector<std::string> events = hooks.takeNewMidiEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find("\"message\":[144,60,100]"), std::string::npos) << events[0];
    EXPECT_TRUE(hooks.takeNewMidiEvents().empty());
    hooks.disconnectMidiControllers();
    EXPECT_FALSE(hooks.hasMidiControllers());

    // The file viewer's "Reload" queues the file with the watcher.
    File file(scratch->path() + "/Demo.js");
    EXPECT_FALSE(FileRefreshManager::getInstance().isModified());
    hooks.markFileForRefresh(file);
    EXPECT_TRUE(FileRefreshManager::getInstance().isModified());
    FileRefreshManager::getInstance().reloadModified();

}

}  // namespace
