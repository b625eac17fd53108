// The engine program in tool mode with a sync editor peer: the demo reads the editor's
// key through the script functions, waits at its end while the editor is connected,
// and finishes once the editor is gone for good.
#include "support/SyncEditorPeer.h"
#include "support/TestSupport.h"
#include "support/TinyProject.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

bool contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

bool containsBytes(const Bytes &bytes, const Bytes &part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

TEST(PlayerSyncTest, TheDemoFollowsTheEditorAndWaitsAtItsEndWhileConnected) {
    ScratchDirectory scratch;
    mkdir((scratch.path() + "/sync").c_str(), 0755);
    TinyProject project;
    project.demo =
        "Demo.prototype.init = function() { this.x = syncEditorGetTrack('x'); };\n"
        "Demo.prototype.postInit = function() {};\n"
        "Demo.prototype.run = function() { loggerInfo('x is ' + syncEditorGetTrackCurrentValue(this.x.ptr)); };\n"
        "Demo.prototype.deinit = function() {};\n";
    writeTinyProject(scratch.path(), project);
    writeTextFile("settings.json", R"({"logger": {"showMessageBox": false}})");

    SyncEditorPeer peer;
    peer.expectClient();
    std::atomic<bool> exited{false};
    ProcessResult result;
    std::thread engine([&] {
        result = runEngine({"--log-file=", "--log-level=1", "--resolution=64x36", "--fullscreen=false",
                            "--vertical-sync=false", "--tool=true", "--show-menu=false", "--gnu-rocket-host=127.0.0.1",
                            "--gnu-rocket-port=" + std::to_string(peer.port()), "--project-path=" + scratch.path()},
                           60);
        exited = true;
    });
    ASSERT_TRUE(peer.waitClient());

    // The demo's init asks for its track; rows may come before and after.
    Bytes received;
    for (int i = 0; i < 200 && !containsBytes(received, SyncEditorPeer::getTrack("x")); i++) {
        Bytes more = peer.receive(1);
        received.insert(received.end(), more.begin(), more.end());
    }
    ASSERT_TRUE(containsBytes(received, SyncEditorPeer::getTrack("x")));
    peer.send(SyncEditorPeer::setKey(0, 0, 0.75f, 0));
    // A seek past the demo's end draws a frame with the key, whether the demo still
    // plays or already waits at its end (on a loaded machine it may get there first).
    peer.send(SyncEditorPeer::setRow(4));

    // Well past the demo's length of 0.2 s the program still runs, paused at its end.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(exited);

    peer.stopListening();
    peer.closeClient();
    engine.join();
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "x is 0.75")) << result.out;
    EXPECT_TRUE(contains(result.out, "Lost socket connection to GNU Rocket")) << result.out;
    EXPECT_TRUE(contains(result.out, "Demo finished.")) << result.out;
}

// "--editor=true" alone is tool mode (the log level stays as it was: INFO is asked for
// here) and the sync editor is connected as the program starts, not only from the
// editor's menu.
TEST(PlayerSyncTest, TheEditorOptionAloneConnectsToTheSyncEditorAtStart) {
    ScratchDirectory scratch;
    mkdir((scratch.path() + "/sync").c_str(), 0755);
    writeTinyProject(scratch.path());
    writeTextFile("settings.json", R"({"logger": {"showMessageBox": false}})");

    SyncEditorPeer peer;
    peer.expectClient();
    ProcessResult result;
    std::thread engine([&] {
        result = runEngine({"--log-file=", "--log-level=2", "--resolution=64x36", "--fullscreen=false",
                            "--vertical-sync=false", "--editor=true", "--show-menu=false", "--gnu-rocket-host=127.0.0.1",
                            "--gnu-rocket-port=" + std::to_string(peer.port()), "--project-path=" + scratch.path()},
                           60);
    });
    bool connected = peer.waitClient();
    // A seek past the demo's end, then the editor is gone for good: the demo ends.
    peer.send(SyncEditorPeer::setRow(100));
    peer.stopListening();
    peer.closeClient();
    engine.join();
    EXPECT_TRUE(connected);
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "Connected to GNU Rocket. server:'127.0.0.1:" + std::to_string(peer.port()) + "'"))
        << result.out;
}

}  // namespace
