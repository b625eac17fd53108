// The engine's profiler: named blocks timed per thread, a capture file written at
// exit and a TCP listener on 127.0.0.1 that hands the capture to a viewer. Blocks cost
// one relaxed atomic load while the profiler is disabled.
//
// Capture format (text, UTF-8, one record per line, fields separated by one blank):
//   engine-profile 1                       header and format version
//   thread <index> <name>                  one per thread that recorded or registered
//   block <thread> <depth> <begin> <end> <name>
//                                          one per finished block, in the order the
//                                          blocks ended; <depth> is the nesting level
//                                          (0 outermost); times are nanoseconds on the
//                                          monotonic clock since the profiler's epoch
//   dropped <thread> <count>               blocks lost after a thread's buffer filled
//   end                                    last line of a complete capture
// Names run to the end of their line; line ends inside a name become blanks. The
// listener writes one capture to each connection and closes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace profiler {

void setEnabled(bool enabled);
bool isEnabled();
// Names the calling thread in captures. Only a thread's first call counts.
void registerThread(const char *name);

// Serves captures on 127.0.0.1:`port` (0 picks a free port) from a thread of its own.
bool startListen(uint16_t port);
bool isListening();
uint16_t getListenPort();
void stopListen();

// The capture of every block recorded so far, and the same written to a file.
std::string getCapture();
bool dumpBlocksToFile(const char *path);

namespace detail {
extern std::atomic<bool> enabled;
}

// Times the enclosing scope under `name`, which must be a string with static storage
// (a literal): only its address is kept until the capture is written.
class Block {
public:
    explicit Block(const char *name) : name(name) {
        if (detail::enabled.load(std::memory_order_relaxed)) {
            begin();
        }
    }
    ~Block() {
        if (started) {
            end();
        }
    }
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;

private:
    void begin();
    void end();

    const char *name;
    uint64_t startTime = 0;
    bool started = false;
};

}  // namespace profiler

#define PROFILER_CONCAT_INNER(a, b) a##b
#define PROFILER_CONCAT(a, b) PROFILER_CONCAT_INNER(a, b)
#define PROFILER_BLOCK(name) ::profiler::Block PROFILER_CONCAT(profilerBlock, __LINE__)(name)
