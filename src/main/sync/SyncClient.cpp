// The editor connection. The socket is non-blocking from the start: connecting, the
// handshake and every send wait at most a bounded time, and the update only takes the
// bytes that have already arrived, keeping an unfinished command for the next frame.
#include "sync/SyncClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

const char SYNC_CLIENT_GREETING[] = "hello, synctracker!";
const char SYNC_SERVER_GREETING[] = "hello, demo!";

namespace {

constexpr size_t CLIENT_GREETING_SIZE = sizeof(SYNC_CLIENT_GREETING) - 1;
constexpr size_t SERVER_GREETING_SIZE = sizeof(SYNC_SERVER_GREETING) - 1;

uint64_t now() {
    return SystemTime::getMonotonicTimeInMilliseconds();
}

// Waits until the socket is ready for `events` or the deadline (monotonic ms) passes.
bool waitUntilReady(int fd, short events, uint64_t deadline) {
    for (;;) {
        uint64_t current = now();
        if (current >= deadline) {
            return false;
        }
        pollfd entry{fd, events, 0};
        int result = poll(&entry, 1, static_cast<int>(std::min<uint64_t>(deadline - current, 60000)));
        if (result > 0) {
            return true;
        }
        if (result < 0 && errno != EINTR) {
            return false;
        }
    }
}

// Sends every byte before the deadline. MSG_NOSIGNAL: a closed peer is an error
// result, never a SIGPIPE that ends the program.
bool sendAll(int fd, const void *data, size_t size, uint64_t deadline) {
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    while (size > 0) {
        ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent > 0) {
            bytes += sent;
            size -= static_cast<size_t>(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitUntilReady(fd, POLLOUT, deadline)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool receiveAll(int fd, void *data, size_t size, uint64_t deadline) {
    uint8_t *bytes = static_cast<uint8_t *>(data);
    while (size > 0) {
        ssize_t received = recv(fd, bytes, size, 0);
        if (received > 0) {
            bytes += received;
            size -= static_cast<size_t>(received);
        } else if (received < 0 && errno == EINTR) {
            continue;
        } else if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitUntilReady(fd, POLLIN, deadline)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// Connects to one address and exchanges the greetings; the socket or -1.
int connectAddress(const addrinfo *address, uint64_t deadline) {
    int fd = socket(address->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    bool connected = connect(fd, address->ai_addr, address->ai_addrlen) == 0;
    if (!connected && errno == EINPROGRESS && waitUntilReady(fd, POLLOUT, deadline)) {
        int error = 0;
        socklen_t length = sizeof(error);
        connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    if (connected) {
        // Each edit is a few bytes that must reach the other side at once.
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        char reply[SERVER_GREETING_SIZE];
        if (sendAll(fd, SYNC_CLIENT_GREETING, CLIENT_GREETING_SIZE, deadline) &&
            receiveAll(fd, reply, sizeof(reply), deadline) &&
            std::memcmp(reply, SYNC_SERVER_GREETING, SERVER_GREETING_SIZE) == 0) {
            return fd;
        }
    }
    close(fd);
    return -1;
}

void putBigEndian(uint8_t *out, uint32_t value) {
    uint32_t network = htonl(value);
    std::memcpy(out, &network, sizeof(network));
}

uint32_t getBigEndian(const uint8_t *in) {
    uint32_t network;
    std::memcpy(&network, in, sizeof(network));
    return ntohl(network);
}

// Whole size of an editor command with its command byte; 0 for bytes that are no
// editor command.
size_t commandSize(uint8_t command) {
    switch (command) {
    case SYNC_SET_KEY:
        return 1 + 4 + 4 + 4 + 1;
    case SYNC_DELETE_KEY:
        return 1 + 4 + 4;
    case SYNC_SET_ROW:
        return 1 + 4;
    case SYNC_PAUSE:
        return 1 + 1;
    case SYNC_SAVE_TRACKS:
        return 1;
    default:
        return 0;
    }
}

bool stageKeyEdit(sync_device *device, size_t index, const sync_key_edit &edit) {
    try {
        device->keyEdits.emplace_back(index, edit);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// Applies the staged key edits track by track, in arrival order within each track.
bool applyKeyEdits(sync_device *device) {
    std::vector<std::pair<size_t, sync_key_edit>> &staged = device->keyEdits;
    if (staged.empty()) {
        return true;
    }
    std::stable_sort(staged.begin(), staged.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    bool applied = true;
    std::vector<sync_key_edit> edits;
    for (size_t begin = 0; begin < staged.size() && applied;) {
        size_t end = begin;
        edits.clear();
        try {
            while (end < staged.size() && staged[end].first == staged[begin].first) {
                edits.push_back(staged[end++].second);
            }
        } catch (const std::bad_alloc &) {
            applied = false;
            break;
        }
        applied = sync_apply_key_edits(device->tracks[staged[begin].first].get(), edits) == 0;
        begin = end;
    }
    staged.clear();
    device->keysChanged = true;
    return applied;
}

// Applies one whole command; false when the editor asked for something impossible.
bool handleCommand(sync_device *device, const uint8_t *command, const sync_cb *callbacks, void *argument) {
    const uint8_t *body = command + 1;
    switch (command[0]) {
    case SYNC_SET_KEY: {
        uint32_t index = getBigEndian(body);
        track_key key;
        key.row = static_cast<int32_t>(getBigEndian(body + 4));
        uint32_t bits = getBigEndian(body + 8);
        std::memcpy(&key.value, &bits, sizeof(bits));
        key.type = body[12];
        if (key.type >= KEY_TYPE_COUNT || index >= device->tracks.size()) {
            return false;
        }
        device->tracks[index]->awaitingEditor = false;
        return stageKeyEdit(device, index, sync_key_edit{key, false});
    }
    case SYNC_DELETE_KEY: {
        uint32_t index = getBigEndian(body);
        if (index >= device->tracks.size()) {
            return false;
        }
        track_key key;
        key.row = static_cast<int32_t>(getBigEndian(body + 4));
        return stageKeyEdit(device, index, sync_key_edit{key, true});
    }
    case SYNC_SET_ROW:
        if (callbacks && callbacks->set_row) {
            callbacks->set_row(argument, static_cast<int32_t>(getBigEndian(body)));
        }
        return true;
    case SYNC_PAUSE:
        if (callbacks && callbacks->pause) {
            callbacks->pause(argument, body[0]);
        }
        return true;
    case SYNC_SAVE_TRACKS:
        // The file gets every key the editor sent before asking, and every track the
        // editor holds is saved: it answered each request before it took this one, so a
        // track it sent no keys for has none (the library writes such a file too).
        // Failures are logged track by track.
        if (!applyKeyEdits(device)) {
            return false;
        }
        sync_save_tracks(device, true);
        return true;
    default:
        return false;
    }
}

int fail(sync_device *device) {
    sync_close_connection(device);
    return -1;
}

// Takes the bytes that have arrived, up to the update's budget; the rest waits in the
// socket for the next update. False when the editor closed the connection or it broke.
bool receiveWaiting(sync_device *device) {
    std::vector<uint8_t> &pending = device->pending;
    size_t taken = 0;
    while (taken < device->receiveBudget) {
        size_t want = std::min<size_t>(device->receiveBudget - taken, 64 * 1024);
        size_t before = pending.size();
        pending.resize(before + want);
        ssize_t received = recv(device->socket, pending.data() + before, want, MSG_DONTWAIT);
        pending.resize(before + (received > 0 ? static_cast<size_t>(received) : 0));
        if (received > 0) {
            taken += static_cast<size_t>(received);
        } else if (received < 0 && errno == EINTR) {
            continue;
        } else if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

void sync_close_connection(sync_device *device) {
    if (device->socket != SYNC_INVALID_SOCKET) {
        close(device->socket);
        device->socket = SYNC_INVALID_SOCKET;
    }
    device->pending.clear();
    device->keyEdits.clear();
}

int sync_tcp_connect(sync_device *device, const char *host, unsigned short port) {
    sync_close_connection(device);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *addresses = nullptr;
    if (getaddrinfo(host, std::to_string(port).c_str(), &hints, &addresses) != 0) {
        return -1;
    }
    // Each address gets its own time, and all of them together twice that: a host
    // that never answers costs a few seconds, not a frozen program.
    uint64_t start = now();
    uint64_t overall = start + 2 * device->connectTimeout;
    int fd = -1;
    for (const addrinfo *address = addresses; address && fd < 0; address = address->ai_next) {
        uint64_t deadline = std::min(now() + device->connectTimeout, overall);
        fd = connectAddress(address, deadline);
    }
    freeaddrinfo(addresses);
    if (fd < 0) {
        return -1;
    }

    device->socket = fd;
    for (const std::unique_ptr<sync_track> &track : device->tracks) {
        track->keys.clear();
        track->keys.shrink_to_fit();
        track->awaitingEditor = true;
    }
    for (size_t index = 0; index < device->tracks.size(); index++) {
        if (sync_request_track(device, index) != 0) {
            return -1;
        }
    }
    return 0;
}

int sync_request_track(sync_device *device, size_t index) {
    if (device->socket == SYNC_INVALID_SOCKET) {
        return -1;
    }
    const std::string &name = device->tracks[index]->name;
    if (name.size() > UINT32_MAX) {
        return fail(device);
    }
    uint8_t header[5];
    header[0] = SYNC_GET_TRACK;
    putBigEndian(header + 1, static_cast<uint32_t>(name.size()));
    uint64_t deadline = now() + device->stallTimeout;
    if (!sendAll(device->socket, header, sizeof(header), deadline) ||
        !sendAll(device->socket, name.data(), name.size(), deadline)) {
        return fail(device);
    }
    return 0;
}

int sync_process_commands(sync_device *device, const sync_cb *callbacks, void *argument) {
    if (device->socket == SYNC_INVALID_SOCKET) {
        return -1;
    }
    size_t unfinishedBefore = device->pending.size();
    bool open = receiveWaiting(device);

    size_t at = 0;
    std::vector<uint8_t> &pending = device->pending;
    while (at < pending.size()) {
        size_t size = commandSize(pending[at]);
        if (size == 0) {
            std::fprintf(stderr, "unknown cmd: %02x\n", pending[at]);
            applyKeyEdits(device);
            return fail(device);
        }
        if (pending.size() - at < size) {
            break;
        }
        // Edits that came before a bad command or a lost connection still count.
        if (!handleCommand(device, &pending[at], callbacks, argument)) {
            applyKeyEdits(device);
            return fail(device);
        }
        // A callback may have ended the connection.
        if (device->socket == SYNC_INVALID_SOCKET) {
            applyKeyEdits(device);
            return -1;
        }
        at += size;
    }
    bool applied = applyKeyEdits(device);
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
    if (!applied || !open) {
        return fail(device);
    }
    if (!pending.empty()) {
        uint64_t current = device->clock();
        if (at > 0 || unfinishedBefore == 0) {
            device->pendingSince = current;
        } else if (current - device->pendingSince >= device->stallTimeout) {
            return fail(device);
        }
    }
    return 0;
}

int sync_send_row(sync_device *device, int row, const sync_cb *callbacks, void *argument) {
    if (device->socket == SYNC_INVALID_SOCKET) {
        return -1;
    }
    if (callbacks && callbacks->is_playing && callbacks->is_playing(argument)) {
        return sync_report_row(device, row);
    }
    return 0;
}

int sync_report_row(sync_device *device, int row) {
    if (device->socket == SYNC_INVALID_SOCKET) {
        return -1;
    }
    if (row == device->row) {
        return 0;
    }
    uint8_t message[5];
    message[0] = SYNC_SET_ROW;
    putBigEndian(message + 1, static_cast<uint32_t>(row));
    if (!sendAll(device->socket, message, sizeof(message), now() + device->stallTimeout)) {
        return fail(device);
    }
    device->row = row;
    return 0;
}

bool sync_wait_for_commands(const sync_device *device, int timeoutMs) {
    if (device->socket == SYNC_INVALID_SOCKET) {
        return false;
    }
    pollfd entry{device->socket, POLLIN, 0};
    return poll(&entry, 1, timeoutMs) > 0;
}

int sync_update(sync_device *device, int row, const sync_cb *callbacks, void *argument) {
    if (sync_process_commands(device, callbacks, argument) != 0) {
        return -1;
    }
    return sync_send_row(device, row, callbacks, argument);
}
