// A TCP or UDP client socket for scripts: host, port and type, a connection over the
// resolved addresses, and whole-buffer sends and receives that are bounded in time, so
// a silent or vanished peer costs the frame loop at most the time-out.
#pragma once

#include "script/ScriptObjectRegistry.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum class SocketType : int32_t {
    TCP = 0,
    UDP = 1,
};

class Socket {
public:
    // How long a connect, a send or a receive may wait in all, unless set otherwise.
    static constexpr int DEFAULT_TIMEOUT_MILLISECONDS = 1000;

    // The platform's socket start-up, shared by every socket through a reference count
    // (a no-op on Linux beyond the count).
    static bool init();
    static bool deinit();
    static int32_t getReferenceCount();

    Socket();
    // Closes an open connection and gives back the socket's start-up reference.
    ~Socket();
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    void setHost(const std::string &host) { this->host = host; }
    const std::string &getHost() const { return host; }
    void setPort(int32_t port) { this->port = port; }
    int32_t getPort() const { return port; }
    void setType(SocketType type) { this->type = type; }
    SocketType getType() const { return type; }
    void setTimeout(int milliseconds) { timeoutMilliseconds = milliseconds; }
    int getTimeout() const { return timeoutMilliseconds; }
    bool isConnected() const { return socket != -1; }

    // Resolves the host and connects to the first address that accepts; an open
    // connection is closed first.
    bool establishConnection();
    // Shuts both directions down and closes; true when both succeeded.
    bool closeConnection();
    // True only when every byte was sent within the time-out; a peer that has closed or
    // reset its end, or a send error, is logged (WARNING) and false.
    bool sendData(const void *data, size_t length, int flags);
    // True only when exactly `size` bytes arrived within the time-out; what arrived
    // before a time-out, an error or the peer's close is in the buffer.
    bool receiveData(void *buffer, size_t size, int flags);

private:
    const char *getTypeName() const;
    // Connects `handle` to the address within the time-out; the connect's result.
    int connectWithTimeout(int handle, const struct sockaddr *address, unsigned int addressLength) const;
    // Waits until the socket is ready for `events` or the deadline passes.
    bool waitFor(short events, uint64_t deadline) const;
    // True when a TCP peer has closed or reset its end; `error` is the socket's pending
    // error then (0 for an orderly close).
    bool isPeerGone(int &error) const;
    void logSendFailure(const char *why, int error) const;

    int socket = -1;
    SocketType type = SocketType::TCP;
    std::string host = "127.0.0.1";
    int32_t port = 0;
    int timeoutMilliseconds = DEFAULT_TIMEOUT_MILLISECONDS;
    // Whether this socket holds one start-up reference; it holds at most one, however
    // often it connects.
    bool holdsReference = false;
    ScriptObjectRegistration registration{this, ScriptObjectKind::Socket};
};
