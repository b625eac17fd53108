// A minimal sync-tracker editor on the loopback interface.
#include "support/SyncEditorPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

// How long receive and clientClosed wait for data, and waitForIncoming for bytes to queue.
constexpr int WAIT_MILLISECONDS = 5000;
// A client is a program starting up, which a loaded machine can take long to do.
constexpr int ACCEPT_MILLISECONDS = 60000;

// Most significant byte first: 0x01020304 is written as 01 02 03 04, the network byte order the
// commands use.
void putBigEndian(Bytes &out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// poll also reports a hangup or error as an event, so true can mean the connection ended and the
// next recv returns 0 or fails.
bool waitReadable(int fd, int milliseconds) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, milliseconds) > 0;
}

}  // namespace

SyncEditorPeer::SyncEditorPeer(std::string reply) : reply(std::move(reply)) {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname reads the chosen one back for port().
    address.sin_port = 0;
    bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    listen(listener, 4);
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    listenPort = ntohs(address.sin_port);
}

SyncEditorPeer::~SyncEditorPeer() {
    // Joined first so the accept thread is no longer using client or listener when they are
    // closed.
    if (acceptor.joinable()) {
        acceptor.join();
    }
    closeClient();
    stopListening();
}

void SyncEditorPeer::stopListening() {
    if (listener >= 0) {
        close(listener);
        listener = -1;
    }
}

void SyncEditorPeer::expectClient() {
    // The old connection and flag are cleared before the new thread starts. Assigning to a
    // std::thread that is still joinable calls std::terminate, so waitClient must run between two
    // calls.
    closeClient();
    greeted = false;
    acceptor = std::thread([this] { acceptClient(); });
}

void SyncEditorPeer::acceptClient() {
    // With no connection within a minute, the thread ends with client at -1 and greeted false.
    if (listener < 0 || !waitReadable(listener, ACCEPT_MILLISECONDS)) {
        return;
    }
    client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
        return;
    }
    int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    // 19 is the length of "hello, synctracker!"; on a timeout receive returns fewer bytes and the
    // comparison fails. The reply is sent either way.
    Bytes greeting = receive(19);
    greeted = std::string(greeting.begin(), greeting.end()) == "hello, synctracker!";
    ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
}

bool SyncEditorPeer::waitClient() {
    if (acceptor.joinable()) {
        acceptor.join();
    }
    // greeted is written on the acceptor thread and is read only after the join.
    return greeted;
}

void SyncEditorPeer::send(const Bytes &bytes) {
    ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

Bytes SyncEditorPeer::receive(size_t count) {
    Bytes bytes;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MILLISECONDS);
    // Stops at the deadline, on an error, or when the peer closes (recv returns 0). Each recv asks
    // only for the bytes still missing, so anything past count stays queued for the next call.
    while (bytes.size() < count && client >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitReadable(client, static_cast<int>(left.count()))) {
            break;
        }
        uint8_t buffer[256];
        ssize_t received = recv(client, buffer, std::min(sizeof(buffer), count - bytes.size()), 0);
        if (received <= 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + received);
    }
    return bytes;
}

Bytes SyncEditorPeer::receiveAvailable() {
    Bytes bytes;
    uint8_t buffer[256];
    ssize_t received;
    // MSG_DONTWAIT makes recv fail as soon as nothing is queued, which ends the loop without
    // blocking.
    while (client >= 0 && (received = recv(client, buffer, sizeof(buffer), MSG_DONTWAIT)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + received);
    }
    return bytes;
}

bool SyncEditorPeer::clientClosed() {
    // A zero-byte recv after readability means an orderly shutdown. When data is still queued, one
    // byte of it is consumed here and the result is false.
    if (client < 0 || !waitReadable(client, WAIT_MILLISECONDS)) {
        return false;
    }
    uint8_t byte;
    return recv(client, &byte, 1, MSG_DONTWAIT) == 0;
}

void SyncEditorPeer::closeClient() {
    if (client >= 0) {
        close(client);
        client = -1;
    }
}

Bytes SyncEditorPeer::setKey(uint32_t track, int32_t row, float value, uint8_t type) {
    // Command 0, then track, row, the float's bits and the type byte: 14 bytes in all.
    Bytes bytes{0};
    putBigEndian(bytes, track);
    putBigEndian(bytes, static_cast<uint32_t>(row));
    uint32_t bits;
    // memcpy reinterprets the float's bit pattern as an integer so it goes out big-endian; 1.0f
    // becomes 3F 80 00 00.
    std::memcpy(&bits, &value, sizeof(bits));
    putBigEndian(bytes, bits);
    bytes.push_back(type);
    return bytes;
}

Bytes SyncEditorPeer::deleteKey(uint32_t track, int32_t row) {
    // Command 1 with track and row: 9 bytes.
    Bytes bytes{1};
    putBigEndian(bytes, track);
    putBigEndian(bytes, static_cast<uint32_t>(row));
    return bytes;
}

Bytes SyncEditorPeer::setRow(int32_t row) {
    Bytes bytes{3};
    putBigEndian(bytes, static_cast<uint32_t>(row));
    return bytes;
}

Bytes SyncEditorPeer::pause(bool paused) {
    // Command 4 and one flag byte.
    return Bytes{4, static_cast<uint8_t>(paused ? 1 : 0)};
}

Bytes SyncEditorPeer::saveTracks() {
    return Bytes{5};
}

Bytes SyncEditorPeer::getTrack(const std::string &name) {
    // Command 2, a 4-byte length, then the name without a terminator: "a" gives 02 00 00 00 01 61.
    Bytes bytes{2};
    putBigEndian(bytes, static_cast<uint32_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
}

bool waitForIncoming(int fd, size_t count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MILLISECONDS);
    while (std::chrono::steady_clock::now() < deadline) {
        int waiting = 0;
        // FIONREAD reports how many bytes are queued for reading on fd; the check repeats every
        // 100 microseconds until the deadline.
        if (ioctl(fd, FIONREAD, &waiting) == 0 && static_cast<size_t>(waiting) >= count) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

// a is taken by value, so both operands stay unchanged and commands chain, as in setRow(1) +
// pause(false).
Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
