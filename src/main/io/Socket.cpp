// Client sockets on POSIX: the address lookup, a connect bounded by the time-out, and
// sends and receives that loop until the whole buffer went through, each wait bounded
// by poll. Sends never raise SIGPIPE.
#include "io/Socket.h"

#include "Logger.h"
#include "time/SystemTime.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int32_t socketReferenceCount = 0;

int remainingMilliseconds(uint64_t deadline) {
    uint64_t now = SystemTime::getMonotonicTimeInMilliseconds();
    return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

bool setBlocking(int handle, bool blocking) {
    int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0) {
        return false;
    }
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(handle, F_SETFL, flags) == 0;
}

}  // namespace

bool Socket::init() {
    // Linux has no socket library to start; the count is kept so that start-ups and
    // clean-ups balance as on platforms that have one.
    socketReferenceCount++;
    return true;
}

bool Socket::deinit() {
    if (socketReferenceCount <= 0) {
        return true;
    }
    socketReferenceCount--;
    return true;
}

int32_t Socket::getReferenceCount() {
    return socketReferenceCount;
}

Socket::Socket() = default;

Socket::~Socket() {
    if (socket != -1) {
        closeConnection();
    }
    if (holdsReference) {
        deinit();
    }
}

const char *Socket::getTypeName() const {
    return type == SocketType::UDP ? "UDP" : "TCP";
}

bool Socket::waitFor(short events, uint64_t deadline) const {
    for (;;) {
        pollfd entry{socket, events, 0};
        int ready = poll(&entry, 1, remainingMilliseconds(deadline));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

int Socket::connectWithTimeout(int handle, const sockaddr *address, unsigned int addressLength) const {
    // A host that drops the packets would keep a blocking connect waiting for minutes.
    if (!setBlocking(handle, false)) {
        return -1;
    }
    int result = connect(handle, address, addressLength);
    if (result != 0 && errno == EINPROGRESS) {
        pollfd entry{handle, POLLOUT, 0};
        uint64_t deadline = SystemTime::getMonotonicTimeInMilliseconds() + static_cast<uint64_t>(timeoutMilliseconds);
        int ready;
        do {
            ready = poll(&entry, 1, remainingMilliseconds(deadline));
        } while (ready < 0 && errno == EINTR);
        int error = ETIMEDOUT;
        socklen_t length = sizeof(error);
        if (ready > 0 && getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            error = errno;
        }
        result = error == 0 ? 0 : -1;
        errno = error;
    }
    if (result == 0 && !setBlocking(handle, true)) {
        return -1;
    }
    return result;
}

bool Socket::establishConnection() {
    if (socket != -1) {
        // A reconnect would otherwise leak the open connection.
        closeConnection();
    }
    if (!holdsReference) {
        if (!init()) {
            return false;
        }
        holdsReference = true;
    }

    std::string portText = std::to_string(port);
    if (type != SocketType::TCP && type != SocketType::UDP) {
        LOG_ERROR("Socket type not recognized! host:%s, port:%s", host.c_str(), portText.c_str());
        return false;
    }

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = type == SocketType::UDP ? SOCK_DGRAM : SOCK_STREAM;
    addrinfo *addresses = nullptr;
    int lookup = getaddrinfo(host.c_str(), portText.c_str(), &hints, &addresses);
    if (lookup != 0) {
        LOG_WARNING("Could not establish socket connection! host:%s, port:%s, type:%s, error:%d", host.c_str(),
                    portText.c_str(), getTypeName(), lookup);
        return false;
    }

    int connectResult = -1;
    for (addrinfo *address = addresses; address != nullptr; address = address->ai_next) {
        int handle = ::socket(address->ai_family, hints.ai_socktype | SOCK_CLOEXEC, 0);
        if (handle == -1) {
            continue;
        }
        connectResult = connectWithTimeout(handle, address->ai_addr, address->ai_addrlen);
        if (connectResult == 0) {
            socket = handle;
            break;
        }
        socket = handle;
        if (!closeConnection()) {
            LOG_DEBUG("Could not close socket connection. host:%s, port:%s, type:%s, socket:%d", host.c_str(),
                      portText.c_str(), getTypeName(), handle);
        }
    }
    freeaddrinfo(addresses);

    if (socket != -1) {
        LOG_INFO("Established socket connection. host:%s, port:%s, type:%s, socket:%d, connect:%d", host.c_str(),
                 portText.c_str(), getTypeName(), socket, 0);
        return true;
    }
    LOG_WARNING("Could not establish socket connection! host:%s, port:%s, type:%s, connect:%d", host.c_str(),
                portText.c_str(), getTypeName(), connectResult);
    return false;
}

bool Socket::closeConnection() {
    if (socket == -1) {
        return false;
    }
    bool shutDown = shutdown(socket, SHUT_RDWR) == 0;
    bool closed = close(socket) == 0;
    socket = -1;
    return shutDown && closed;
}

bool Socket::isPeerGone(int &error) const {
    if (type != SocketType::TCP) {
        // A UDP peer that is not there shows as an error of the send itself.
        return false;
    }
    pollfd entry{socket, POLLRDHUP, 0};
    int ready;
    do {
        ready = poll(&entry, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0 || (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) {
        return false;
    }
    error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        error = errno;
    }
    return true;
}

void Socket::logSendFailure(const char *why, int error) const {
    LOG_WARNING("Could not send socket data, %s! host:%s, port:%d, type:%s, socket:%d, error:'%s'", why, host.c_str(),
                port, getTypeName(), socket, error != 0 ? strerror(error) : "none");
}

bool Socket::sendData(const void *data, size_t length, int flags) {
    if (socket == -1) {
        return false;
    }
    // A peer that has closed (or reset) its end would take the first send into the
    // kernel's buffer without a word and answer it with a reset: nothing would arrive.
    // Its end of the stream is known before sending, so the send is refused at once.
    // (This also refuses sending to a peer that only shut its sending side and still
    // reads; the peers scripts talk to close whole connections.)
    int peerError = 0;
    if (isPeerGone(peerError)) {
        logSendFailure(peerError != 0 ? "the peer has reset the connection" : "the peer has closed the connection",
                       peerError);
        return false;
    }
    const char *bytes = static_cast<const char *>(data);
    size_t sent = 0;
    uint64_t deadline = SystemTime::getMonotonicTimeInMilliseconds() + static_cast<uint64_t>(timeoutMilliseconds);
    while (sent < length || length == 0) {
        ssize_t count = send(socket, bytes + sent, length - sent, flags | MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count >= 0) {
            sent += static_cast<size_t>(count);
            if (length == 0) {
                break;
            }
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            logSendFailure("the send failed", errno);
            return false;
        }
        // A peer that stops reading: the time-out ends the send as a short one.
        if (!waitFor(POLLOUT, deadline)) {
            return false;
        }
    }
    return sent == length;
}

bool Socket::receiveData(void *buffer, size_t size, int flags) {
    if (socket == -1) {
        return false;
    }
    char *bytes = static_cast<char *>(buffer);
    size_t received = 0;
    uint64_t deadline = SystemTime::getMonotonicTimeInMilliseconds() + static_cast<uint64_t>(timeoutMilliseconds);
    while (received < size) {
        if (!waitFor(POLLIN, deadline)) {
            return false;
        }
        ssize_t count = recv(socket, bytes + received, size - received, flags | MSG_DONTWAIT);
        if (count > 0) {
            received += static_cast<size_t>(count);
        } else if (count == 0 && type == SocketType::TCP) {
            // The peer closed its side: nothing more will come.
            return false;
        } else if (count < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return false;
        }
    }
    return true;
}
