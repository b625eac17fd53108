// Profiler: blocks only while enabled, the capture text, the file and the listener.
#include "profiler/Profiler.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Records two nested blocks; the inner name holds a line break, which the capture must not pass
// through as a line break.
void nestedWork() {
    PROFILER_BLOCK("outer");
    {
        PROFILER_BLOCK("inner\nname");
    }
}

// Connects to the listener (on 127.0.0.1 unless told) and reads until it closes; -1 when refused.
int readFromListener(uint16_t port, std::string &text, in_addr host = {htonl(INADDR_LOOPBACK)}) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr = host;
    // A refused connection still closes the socket before returning -1.
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    char buffer[4096];
    ssize_t length;
    // Reading stops when the listener closes the connection (0) or on an error (-1); everything
    // read before that is kept.
    while ((length = read(fd, buffer, sizeof(buffer))) > 0) {
        text.append(buffer, static_cast<size_t>(length));
    }
    close(fd);
    return 0;
}

TEST(ProfilerTest, RecordsNestedBlocksPerThreadWhileEnabled) {
    nestedWork();
    // While the profiler is off, blocks leave no "block" line in the capture.
    EXPECT_EQ(profiler::getCapture().find("block "), std::string::npos);

    profiler::setEnabled(true);
    profiler::registerThread("Main");
    profiler::registerThread("Renamed");  // only the first name counts
    nestedWork();
    // The worker thread is the second one registered, so it gets index 1.
    std::thread([] {
        profiler::registerThread("Worker");
        PROFILER_BLOCK("work");
    }).join();
    profiler::setEnabled(false);
    // Called again after disabling; since the pattern must match the whole capture, any blocks
    // recorded now would make the match fail.
    nestedWork();

    std::string capture = profiler::getCapture();
    // The inner block, which ends first, is listed before the outer one, and the line break in its
    // name appears as a space.
    std::regex pattern(
        "engine-profile 1\n"
        "thread 0 Main\n"
        "thread 1 Worker\n"
        "block 0 1 (\\d+) (\\d+) inner name\n"
        "block 0 0 (\\d+) (\\d+) outer\n"
        "block 1 0 (\\d+) (\\d+) work\n"
        "end\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(capture, match, pattern)) << capture;
    // Groups 1 and 2 are the inner block's times, 3 and 4 the outer block's.
    uint64_t innerBegin = std::stoull(match[1]), innerEnd = std::stoull(match[2]);
    uint64_t outerBegin = std::stoull(match[3]), outerEnd = std::stoull(match[4]);
    EXPECT_LE(outerBegin, innerBegin);
    EXPECT_LE(innerBegin, innerEnd);
    EXPECT_LE(innerEnd, outerEnd);
}

TEST(ProfilerTest, CaptureFileHoldsTheCapture) {
    ScratchDirectory scratch;
    profiler::setEnabled(true);
    nestedWork();
    ASSERT_TRUE(profiler::dumpBlocksToFile("capture.prof"));
    EXPECT_EQ(readTextFile("capture.prof"), profiler::getCapture());
    resetEngineState();
    ::testing::internal::CaptureStdout();
    // A file that cannot be written gives false and prints a message on standard output.
    EXPECT_FALSE(profiler::dumpBlocksToFile("no/such/dir/capture.prof"));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("could not write the capture"), std::string::npos);
}

TEST(ProfilerTest, ListenerServesTheCaptureOnLoopback) {
    profiler::setEnabled(true);
    nestedWork();
    // Port 0 lets the system choose a port; getListenPort then reports the one it chose.
    ASSERT_TRUE(profiler::startListen(0));
    ASSERT_TRUE(profiler::isListening());
    uint16_t port = profiler::getListenPort();
    ASSERT_NE(port, 0);

    // Two connections in a row: each receives the whole capture and is then closed, and the
    // listener keeps accepting.
    for (int connection = 0; connection < 2; connection++) {
        std::string text;
        ASSERT_EQ(readFromListener(port, text), 0);
        EXPECT_EQ(text, profiler::getCapture());
    }

    EXPECT_TRUE(profiler::startListen(port));  // already listening: nothing changes
    // Loopback only: the machine's other addresses refuse the connection.
    ifaddrs *interfaces = nullptr;
    ASSERT_EQ(getifaddrs(&interfaces), 0);
    for (ifaddrs *entry = interfaces; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        in_addr host = reinterpret_cast<sockaddr_in *>(entry->ifa_addr)->sin_addr;
        // Every 127.x.x.x address is loopback, so it is skipped.
        if ((ntohl(host.s_addr) >> 24) == 127) {
            continue;
        }
        std::string text;
        EXPECT_EQ(readFromListener(port, text, host), -1) << entry->ifa_name;
    }
    freeifaddrs(interfaces);
    profiler::stopListen();
    EXPECT_FALSE(profiler::isListening());
    std::string text;
    // Once stopped, the same port refuses connections.
    EXPECT_EQ(readFromListener(port, text), -1);
}

TEST(ProfilerTest, BusyPortIsReported) {
    // Binds port 0 on loopback and reads back the port it got, so that port is surely taken when
    // startListen asks for it.
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t length = sizeof(address);
    getsockname(holder, reinterpret_cast<sockaddr *>(&address), &length);

    EXPECT_FALSE(profiler::startListen(ntohs(address.sin_port)));
    EXPECT_FALSE(profiler::isListening());
    close(holder);
}

}  // namespace
