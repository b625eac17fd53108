// The sync-tracker client against a real editor peer on 127.0.0.1: the exact bytes it
// sends, edits, seeks and pauses applied in the next update, commands arriving in
// pieces, editors that stall, misbehave, hang up or never answer.
#include "sync/SyncClient.h"

#include "support/SyncEditorPeer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace {

struct Events {
    std::vector<std::string> log;
    bool playing = false;
};

const sync_cb RECORDING_CALLBACKS = {
    [](void *argument, int flag) { static_cast<Events *>(argument)->log.push_back("pause " + std::to_string(flag)); },
    [](void *argument, int row) { static_cast<Events *>(argument)->log.push_back("row " + std::to_string(row)); },
    [](void *argument) { return static_cast<Events *>(argument)->playing ? 1 : 0; },
};

class SyncClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEngineState();
        device = sync_create_device(scratch.path() + "/sync");
        ASSERT_TRUE(device);
        a = device->tracks[static_cast<size_t>(create_track(device.get(), "a"))].get();
        b = device->tracks[static_cast<size_t>(create_track(device.get(), "b"))].get();
    }

    // Connects to the peer and reads the track requests that follow the handshake.
    Bytes connect() {
        peer.expectClient();
        int result = sync_tcp_connect(device.get(), "127.0.0.1", peer.port());
        EXPECT_TRUE(peer.waitClient());
        EXPECT_EQ(result, 0);
        return peer.receive(12);
    }

    // Sends the bytes and runs one update once they have all arrived.
    int deliver(const Bytes &bytes, int row = 0) {
        peer.send(bytes);
        EXPECT_TRUE(waitForIncoming(device->socket, bytes.size()));
        return sync_update(device.get(), row, &RECORDING_CALLBACKS, &events);
    }

    ScratchDirectory scratch;
    SyncEditorPeer peer;
    std::unique_ptr<sync_device> device;
    sync_track *a = nullptr;
    sync_track *b = nullptr;
    Events events;
};

TEST_F(SyncClientTest, ConnectDropsTheKeysAndRequestsEveryTrackInIndexOrder) {
    a->keys = {{1, 1.0f, KEY_STEP}};
    EXPECT_EQ(connect(), (Bytes{2, 0, 0, 0, 1, 'a', 2, 0, 0, 0, 1, 'b'}));
    EXPECT_TRUE(a->keys.empty());
    EXPECT_TRUE(a->awaitingEditor && b->awaitingEditor);
    // Edits are a few bytes each and must not wait for more to fill a segment.
    int noDelay = 0;
    socklen_t size = sizeof(noDelay);
    ASSERT_EQ(getsockopt(device->socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    EXPECT_NE(noDelay, 0);

    // A track created while connected is requested at once with the next index.
    sync_get_track(device.get(), "cam:z");
    EXPECT_EQ(peer.receive(10), SyncEditorPeer::getTrack("cam:z"));
}

TEST_F(SyncClientTest, TheRowIsSentOnlyWhilePlayingAndWhenItChanged) {
    connect();
    EXPECT_EQ(sync_update(device.get(), 300, &RECORDING_CALLBACKS, &events), 0);  // paused
    events.playing = true;
    EXPECT_EQ(sync_update(device.get(), 300, &RECORDING_CALLBACKS, &events), 0);
    EXPECT_EQ(sync_update(device.get(), 300, &RECORDING_CALLBACKS, &events), 0);  // unchanged
    EXPECT_EQ(sync_update(device.get(), -2, &RECORDING_CALLBACKS, &events), 0);
    EXPECT_EQ(sync_update(device.get(), 0, nullptr, nullptr), 0);  // no callbacks: nothing to ask
    EXPECT_EQ(peer.receive(10), (Bytes{3, 0x00, 0x00, 0x01, 0x2C, 3, 0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_TRUE(peer.receiveAvailable().empty());
}

TEST_F(SyncClientTest, KeyEditsAreVisibleInTheNextUpdate) {
    connect();
    ASSERT_EQ(deliver(SyncEditorPeer::setKey(1, 0, 0.0f, KEY_LINEAR) + SyncEditorPeer::setKey(1, 10, 1.0f, KEY_STEP)), 0);
    EXPECT_DOUBLE_EQ(sync_get_val(b, 5.0), 0.5);
    EXPECT_FALSE(b->awaitingEditor);
    EXPECT_TRUE(a->awaitingEditor);

    ASSERT_EQ(deliver(SyncEditorPeer::setKey(1, 10, 3.0f, KEY_STEP)), 0);
    EXPECT_DOUBLE_EQ(sync_get_val(b, 5.0), 1.5);
    ASSERT_EQ(deliver(SyncEditorPeer::deleteKey(1, 10)), 0);
    EXPECT_DOUBLE_EQ(sync_get_val(b, 5.0), 0.0);
    // A row without a key: nothing changes and the editor stays connected.
    ASSERT_EQ(deliver(SyncEditorPeer::deleteKey(1, 77)), 0);
    EXPECT_EQ(b->keys.size(), 1u);
    EXPECT_NE(device->socket, SYNC_INVALID_SOCKET);
}

TEST_F(SyncClientTest, WaitingCommandsAreHandledInArrivalOrderBeforeTheRowIsSent) {
    connect();
    events.playing = true;
    ASSERT_EQ(deliver(SyncEditorPeer::setRow(10) + SyncEditorPeer::pause(true) + SyncEditorPeer::setKey(0, 4, 2.0f, 0) +
                          SyncEditorPeer::setRow(20) + SyncEditorPeer::pause(false),
                      7),
              0);
    EXPECT_EQ(events.log, (std::vector<std::string>{"row 10", "pause 1", "row 20", "pause 0"}));
    EXPECT_EQ(a->keys.size(), 1u);
    EXPECT_EQ(peer.receive(5), (Bytes{3, 0, 0, 0, 7}));
}

// 300,000 keys, each on a row before the last: every update takes a bounded share of
// them, and all of them arrive in order.
TEST_F(SyncClientTest, AFloodOfKeysInDescendingRowsIsSpreadOverUpdatesAndAllApplied) {
    connect();
    constexpr int32_t KEY_COUNT = 300000;
    Bytes flood;
    flood.reserve(static_cast<size_t>(KEY_COUNT) * 14);
    for (int32_t row = KEY_COUNT - 1; row >= 0; row--) {
        Bytes key = SyncEditorPeer::setKey(0, row, static_cast<float>(row), KEY_LINEAR);
        flood.insert(flood.end(), key.begin(), key.end());
    }
    std::thread sender([&] { peer.send(flood); });

    const size_t mostPerUpdate = device->receiveBudget / 14 + 1;
    size_t largestUpdate = 0;
    size_t updates = 0;
    while (a->keys.size() < static_cast<size_t>(KEY_COUNT)) {
        size_t before = a->keys.size();
        ASSERT_EQ(sync_update(device.get(), 0, &RECORDING_CALLBACKS, &events), 0);
        updates++;
        largestUpdate = std::max(largestUpdate, a->keys.size() - before);
        if (a->keys.size() == before) {
            ASSERT_TRUE(waitForIncoming(device->socket, 1)) << a->keys.size() << " keys after " << updates << " updates";
        }
    }
    sender.join();
    EXPECT_LE(largestUpdate, mostPerUpdate);
    EXPECT_GE(updates, flood.size() / device->receiveBudget);
    bool inOrder = true;
    for (int32_t row = 0; row < KEY_COUNT && inOrder; row++) {
        const track_key &key = a->keys[static_cast<size_t>(row)];
        inOrder = key.row == row && key.value == static_cast<float>(row) && key.type == KEY_LINEAR;
    }
    EXPECT_TRUE(inOrder);
}

TEST_F(SyncClientTest, ACommandArrivingInPiecesIsAppliedOnceWhole) {
    connect();
    Bytes key = SyncEditorPeer::setKey(0, 3, 1.5f, KEY_STEP);
    ASSERT_EQ(deliver(Bytes(key.begin(), key.begin() + 6)), 0);
    EXPECT_TRUE(a->keys.empty());
    ASSERT_EQ(deliver(Bytes(key.begin() + 6, key.end()) + Bytes{3}), 0);
    ASSERT_EQ(a->keys.size(), 1u);
    EXPECT_EQ(a->keys[0].value, 1.5f);
    EXPECT_TRUE(events.log.empty());
    ASSERT_EQ(deliver(Bytes{0, 0, 0, 42}), 0);
    EXPECT_EQ(events.log, (std::vector<std::string>{"row 42"}));
}

TEST_F(SyncClientTest, AnEditorThatStallsMidCommandIsDroppedAfterTheStallTime) {
    fakeclock::set(fakeclock::START);
    device->clock = fakeclock::now;
    connect();
    ASSERT_EQ(deliver(Bytes{0, 0, 0}), 0);
    fakeclock::advance(device->stallTimeout - 1);
    ASSERT_EQ(deliver(Bytes{0}), 0);  // more bytes of the same command do not extend the time
    fakeclock::advance(1);
    EXPECT_EQ(sync_update(device.get(), 0, &RECORDING_CALLBACKS, &events), -1);
    EXPECT_EQ(device->socket, SYNC_INVALID_SOCKET);
    EXPECT_TRUE(peer.clientClosed());
}

TEST_F(SyncClientTest, BadCommandsCloseTheConnection) {
    struct Case {
        const char *what;
        Bytes bytes;
        const char *standardError;
    };
    const Case cases[] = {
        {"interpolation type 4", SyncEditorPeer::setKey(0, 1, 1.0f, 4), ""},
        {"key for a track index past the last", SyncEditorPeer::setKey(2, 1, 1.0f, 0), ""},
        {"delete on a track index past the last", SyncEditorPeer::deleteKey(9, 1), ""},
        {"command byte 2", Bytes{2, 0, 0, 0, 1, 'x'}, "unknown cmd: 02\n"},
        {"command byte 0xff", Bytes{0xFF}, "unknown cmd: ff\n"},
    };
    for (const Case &c : cases) {
        connect();
        testing::internal::CaptureStderr();
        int result = deliver(c.bytes);
        std::string standardError = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_EQ(standardError, c.standardError) << c.what;
        EXPECT_EQ(device->socket, SYNC_INVALID_SOCKET) << c.what;
        EXPECT_TRUE(peer.clientClosed()) << c.what;
        EXPECT_TRUE(a->keys.empty() && b->keys.empty()) << c.what;
    }
}

TEST_F(SyncClientTest, AnEditorHangingUpEndsTheConnectionAfterItsLastCommands) {
    connect();
    peer.send(SyncEditorPeer::setKey(0, 1, 5.0f, 0));
    ASSERT_TRUE(waitForIncoming(device->socket, 14));
    peer.closeClient();
    EXPECT_EQ(sync_update(device.get(), 0, &RECORDING_CALLBACKS, &events), -1);
    EXPECT_EQ(sync_get_val(a, 1.0), 5.0);
    EXPECT_EQ(sync_update(device.get(), 0, &RECORDING_CALLBACKS, &events), -1);
}

TEST_F(SyncClientTest, SendingToAnEditorThatHungUpFailsWithoutASignal) {
    connect();
    peer.closeClient();
    // The first send may still be taken; the reset that answers it fails the next.
    int result = 0;
    for (int attempt = 0; attempt < 50 && result == 0; attempt++) {
        result = sync_request_track(device.get(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(device->socket, SYNC_INVALID_SOCKET);
}

TEST_F(SyncClientTest, AWrongOrShortGreetingIsRefusedAndTheKeysStay) {
    for (const char *reply : {"hello, demO!", "hello"}) {
        SyncEditorPeer other(reply);
        a->keys = {{1, 1.0f, KEY_STEP}};
        other.expectClient();
        device->connectTimeout = 300;
        EXPECT_EQ(sync_tcp_connect(device.get(), "127.0.0.1", other.port()), -1) << reply;
        other.waitClient();
        EXPECT_EQ(device->socket, SYNC_INVALID_SOCKET) << reply;
        EXPECT_EQ(a->keys.size(), 1u) << reply;
    }
}

TEST_F(SyncClientTest, NoEditorListeningFailsAndTheKeysStay) {
    a->keys = {{1, 1.0f, KEY_STEP}};
    uint16_t port = peer.port();
    peer.stopListening();
    EXPECT_EQ(sync_tcp_connect(device.get(), "127.0.0.1", port), -1);
    EXPECT_EQ(a->keys.size(), 1u);
    EXPECT_EQ(sync_update(device.get(), 0, &RECORDING_CALLBACKS, &events), -1);
}

TEST_F(SyncClientTest, AListenerThatNeverAnswersIsGivenUpOn) {
    // The peer's listener takes the connection in the kernel but nobody reads or
    // answers the greeting.
    device->connectTimeout = 200;
    a->keys = {{1, 1.0f, KEY_STEP}};
    EXPECT_EQ(sync_tcp_connect(device.get(), "127.0.0.1", peer.port()), -1);
    EXPECT_EQ(a->keys.size(), 1u);
}

// The editor answers a request with every key it holds; asked to save after that, a
// track it sent no keys for holds none, and its file says so (4 bytes, as the GNU
// Rocket library writes it): the next run does not play the keys the editor removed.
TEST_F(SyncClientTest, SaveRequestWritesEveryTrackTheEditorHoldsEmptiedOnesToo) {
    std::string emptiedPath = sync_track_path(device.get(), "a");
    writeTextFile(emptiedPath, std::string("\x01\x00\x00\x00\x02\x00\x00\x00\x00\x00\x80\x3F\x00", 13));
    connect();
    ASSERT_EQ(deliver(SyncEditorPeer::setKey(1, 2, 1.0f, KEY_STEP) + SyncEditorPeer::saveTracks()), 0);
    EXPECT_EQ(readTextFile(emptiedPath), std::string("\x00\x00\x00\x00", 4));
    EXPECT_EQ(readTextFile(sync_track_path(device.get(), "b")).size(), 4u + 9u);
}

}  // namespace
