// Per-thread block buffers, the capture text and the listener thread. Each thread
// appends to its own buffer under that buffer's mutex, so recording threads never
// wait on one another; the capture reads every buffer in turn.
#include "profiler/Profiler.h"

#include "Logger.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace profiler {

namespace detail {
// Block's constructor reads this flag with a relaxed load, so a change takes effect at the next
// constructed block; a block that already began still ends, because its destructor checks started
// and not this flag.
std::atomic<bool> enabled{false};
}

namespace {

// A long run must not eat all memory: later blocks of a full thread are counted only.
constexpr size_t MAX_BLOCKS_PER_THREAD = 1 << 20;
constexpr int SEND_TIMEOUT_SECONDS = 2;

// One finished block: name is the literal's address, begin and end are nanoseconds since epoch,
// and depth is the nesting level with 0 outermost.
struct BlockRecord {
    const char *name;
    uint64_t begin;
    uint64_t end;
    uint32_t depth;
};

struct ThreadLog {
    uint32_t index = 0;
    // Raised in Block::begin and lowered in Block::end, always on the owning thread, which is why
    // no lock is taken for it.
    uint32_t depth = 0;  // touched by the owning thread only
    std::mutex mutex;    // guards the fields below
    std::string name;
    std::vector<BlockRecord> blocks;
    uint64_t dropped = 0;
};

// Threads are kept in creation order, so each buffer's index equals its position. listening and
// port are atomic, so isListening and getListenPort read them without listenMutex.
struct Registry {
    std::mutex threadsMutex;
    std::vector<std::shared_ptr<ThreadLog>> threads;

    std::mutex listenMutex;
    std::thread listener;
    int listenFd = -1;
    // A pipe used only to wake the listener: stopListen writes one byte to [1], and listenLoop
    // polls [0] and returns.
    int wakeFds[2] = {-1, -1};
    std::atomic<bool> listening{false};
    std::atomic<uint16_t> port{0};
};

// Never destroyed: the listener thread may still run while static objects go away.
Registry &registry() {
    static Registry *instance = new Registry;
    return *instance;
}

const std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();

uint64_t now() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - epoch).count());
}

// The calling thread's buffer, created and listed on first use. The registry keeps it
// after the thread ends, so a capture still shows the thread's blocks.
ThreadLog &currentThread() {
    // The index is the list size taken under threadsMutex, so indices run 0, 1, 2 without gaps;
    // the third thread to record gets index 2 and the name "Thread 2".
    thread_local std::shared_ptr<ThreadLog> log;
    if (!log) {
        log = std::make_shared<ThreadLog>();
        Registry &r = registry();
        std::lock_guard<std::mutex> lock(r.threadsMutex);
        log->index = static_cast<uint32_t>(r.threads.size());
        log->name = "Thread " + std::to_string(log->index);
        r.threads.push_back(log);
    }
    return *log;
}

void appendName(std::string &out, const char *name) {
    // Each CR or LF becomes a blank so the name stays on one line, and the line is then ended:
    // "a\nb" is written as "a b\n".
    for (const char *c = name; *c; c++) {
        out += (*c == '\n' || *c == '\r') ? ' ' : *c;
    }
    out += '\n';
}

bool sendAll(int fd, const std::string &text) {
    size_t sent = 0;
    while (sent < text.size()) {
        // send may write only part of the text, hence the loop. MSG_NOSIGNAL avoids SIGPIPE when
        // the viewer has closed. Any error other than EINTR, including the SO_SNDTIMEO timeout,
        // gives up.
        ssize_t result = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        sent += static_cast<size_t>(result);
    }
    return true;
}

void listenLoop(int listenFd, int wakeFd) {
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Any event on the wake pipe ends the loop before another connection is accepted.
        if (fds[1].revents != 0) {
            return;
        }
        if ((fds[0].revents & POLLIN) == 0) {
            continue;
        }
        int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        // A viewer that stops reading must not hold up stopListen for long.
        timeval timeout{SEND_TIMEOUT_SECONDS, 0};
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
        // The result is ignored: the connection is closed whether or not the whole capture went
        // out.
        sendAll(client, getCapture());
        close(client);
    }
}

}  // namespace

void Block::begin() {
    // currentThread may create and register the buffer here, which happens before startTime is
    // read, so that cost is not timed.
    currentThread().depth++;
    started = true;
    startTime = now();
}

void Block::end() {
    // The end time is read before the lock is taken, so waiting for a capture in progress is not
    // timed.
    uint64_t endTime = now();
    ThreadLog &log = currentThread();
    // The stored depth is the value after the decrement. For an outer block with a nested inner
    // one, begin raises depth to 1 and then 2, and the ends record 1 and then 0.
    uint32_t depth = --log.depth;
    std::lock_guard<std::mutex> lock(log.mutex);
    if (log.blocks.size() < MAX_BLOCKS_PER_THREAD) {
        log.blocks.push_back({name, startTime, endTime, depth});
    } else {
        log.dropped++;
    }
}

void setEnabled(bool enabled) {
    detail::enabled.store(enabled);
}

bool isEnabled() {
    return detail::enabled.load();
}

void registerThread(const char *name) {
    // Only the first call on a thread renames it; later calls return at once.
    thread_local bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    ThreadLog &log = currentThread();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.name = name;
}

std::string getCapture() {
    std::vector<std::shared_ptr<ThreadLog>> threads;
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> lock(r.threadsMutex);
        // Only the list of pointers is copied under threadsMutex. A thread that registers
        // afterwards does not wait for the capture and is not part of it.
        threads = r.threads;
    }
    // Three strings keep the format's order: every thread line first, then every block, then the
    // dropped counts, then "end".
    std::string out = "engine-profile 1\n";
    std::string blocks;
    std::string dropped;
    char numbers[96];
    for (const auto &thread : threads) {
        std::lock_guard<std::mutex> lock(thread->mutex);
        out += "thread " + std::to_string(thread->index) + " ";
        appendName(out, thread->name.c_str());
        for (const BlockRecord &block : thread->blocks) {
            // 96 bytes hold the longest line prefix: two 10-digit and two 20-digit numbers plus
            // the words and blanks, about 66 characters.
            snprintf(numbers, sizeof(numbers), "block %u %u %llu %llu ", thread->index, block.depth,
                     static_cast<unsigned long long>(block.begin), static_cast<unsigned long long>(block.end));
            blocks += numbers;
            appendName(blocks, block.name);
        }
        if (thread->dropped > 0) {
            dropped += "dropped " + std::to_string(thread->index) + " " + std::to_string(thread->dropped) + "\n";
        }
    }
    return out + blocks + dropped + "end\n";
}

bool dumpBlocksToFile(const char *path) {
    std::string capture = getCapture();
    FILE *file = fopen(path, "wb");
    bool written = file && fwrite(capture.data(), 1, capture.size(), file) == capture.size();
    // errno is saved before fclose can change it; a failing fclose replaces it with its own error.
    int error = errno;
    if (file && fclose(file) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        LOG_WARNING("Profiler: could not write the capture. file:'%s', message:'%s'", path, strerror(error));
    }
    return written;
}

bool startListen(uint16_t port) {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.listenMutex);
    // While a listener runs, any further call returns true and keeps the existing port, whatever
    // port it is given.
    if (r.listening) {
        return true;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        LOG_INFO("Profiler: no listener socket. message:'%s'", strerror(errno));
        return false;
    }
    int reuse = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    // Loopback only: captures are for a viewer on this machine.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0 || pipe2(r.wakeFds, O_CLOEXEC) != 0) {
        LOG_INFO("Profiler: could not listen on 127.0.0.1:%u. message:'%s'", port, strerror(errno));
        close(fd);
        return false;
    }
    r.listenFd = fd;
    r.port = ntohs(address.sin_port);
    r.listener = std::thread(listenLoop, r.listenFd, r.wakeFds[0]);
    // listening is set only once the thread and every descriptor exist.
    r.listening = true;
    return true;
}

bool isListening() {
    return registry().listening.load();
}

uint16_t getListenPort() {
    return registry().port.load();
}

void stopListen() {
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.listenMutex);
    if (!r.listening) {
        return;
    }
    char wake = 1;
    // The write is retried on EINTR. join then waits for the loop, up to the send timeout if a
    // capture is being sent.
    while (write(r.wakeFds[1], &wake, 1) < 0 && errno == EINTR) {
    }
    r.listener.join();
    // The descriptors are closed only after join, so the listener never polls a closed descriptor.
    // A port of 0 afterwards means not listening.
    close(r.listenFd);
    close(r.wakeFds[0]);
    close(r.wakeFds[1]);
    r.listenFd = -1;
    r.wakeFds[0] = r.wakeFds[1] = -1;
    r.port = 0;
    r.listening = false;
}

}  // namespace profiler
