// The editor side of the sync-tracker protocol, for tests and benchmarks: listens on
// 127.0.0.1, answers the client's greeting from a thread of its own (the engine's
// connect waits for that answer), then sends commands and reads what the engine sends.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;

class SyncEditorPeer {
public:
    // `reply` is what the peer answers to the client's greeting before it stops talking.
    explicit SyncEditorPeer(std::string reply = "hello, demo!");
    ~SyncEditorPeer();
    SyncEditorPeer(const SyncEditorPeer &) = delete;
    SyncEditorPeer &operator=(const SyncEditorPeer &) = delete;

    uint16_t port() const { return listenPort; }
    // Accepts the next client in the background; waitClient joins, and is true when
    // the client greeted correctly and got the reply.
    void expectClient();
    bool waitClient();
    // Stops listening: later connects are refused.
    void stopListening();

    void send(const Bytes &bytes);
    // Exactly `count` bytes, or fewer when they do not come within a few seconds.
    Bytes receive(size_t count);
    // The bytes that have already arrived.
    Bytes receiveAvailable();
    // True when the client closed the connection (after everything it sent was read).
    bool clientClosed();
    void closeClient();

    static Bytes setKey(uint32_t track, int32_t row, float value, uint8_t type);
    static Bytes deleteKey(uint32_t track, int32_t row);
    static Bytes setRow(int32_t row);
    static Bytes pause(bool paused);
    static Bytes saveTracks();
    static Bytes getTrack(const std::string &name);

private:
    void acceptClient();

    std::string reply;
    int listener = -1;
    int client = -1;
    uint16_t listenPort = 0;
    bool greeted = false;
    std::thread acceptor;
};

// Waits until `count` bytes wait to be read on the engine's side of a socket, so that
// the next update is sure to see them; false after a few seconds.
bool waitForIncoming(int fd, size_t count);
Bytes operator+(Bytes a, const Bytes &b);
