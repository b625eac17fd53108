// Client sockets against local peers: TCP and UDP echo, whole-buffer receives that a
// silent peer cannot stall beyond the time-out, a peer that resets mid-receive, closed
// ports and hosts that do not resolve, reconnecting and the start-up reference count.
#include "Logger.h"
#include "Settings.h"
#include "io/Socket.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// A listening TCP socket or a bound UDP socket on 127.0.0.1 whose one peer connection
// is handled by `serve` on a thread.
class LocalPeer {
public:
    LocalPeer(int type, std::function<void(int)> serve) {
        fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
        if (type == SOCK_STREAM) {
            listen(fd, 4);
            thread = std::thread([this, serve] {
                int client = accept(fd, nullptr, nullptr);
                if (client >= 0) {
                    serve(client);
                    close(client);
                }
            });
        } else {
            thread = std::thread([this, serve] { serve(fd); });
        }
    }

    ~LocalPeer() {
        shutdown(fd, SHUT_RDWR);
        thread.join();
        close(fd);
    }

    int fd = -1;
    int port = 0;
    std::thread thread;
};

// A peer that resets its end at once may do it before the client's connect has seen
// the connection made (a slow or sanitized run), and the connect itself then fails: the
// serve waits until the test has its connection (bounded, so that a failed connect
// still ends the peer).
std::function<void(int)> onceConnected(const std::atomic<bool> &connected, std::function<void(int)> serve) {
    return [&connected, serve](int client) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!connected && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        serve(client);
    };
}

void echoTcp(int client) {
    char buffer[256];
    ssize_t count;
    while ((count = recv(client, buffer, sizeof(buffer), 0)) > 0) {
        send(client, buffer, static_cast<size_t>(count), MSG_NOSIGNAL);
    }
}

void echoUdp(int fd) {
    char buffer[256];
    sockaddr_in from{};
    socklen_t length = sizeof(from);
    ssize_t count = recvfrom(fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr *>(&from), &length);
    if (count > 0) {
        sendto(fd, buffer, static_cast<size_t>(count), 0, reinterpret_cast<sockaddr *>(&from), length);
    }
}

class SocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEngineState();
        LoggerSettings::getInstance().showMessageBox = false;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
    }

    // Where a transfer is expected to succeed, the time-out only guards against a hang,
    // however slow the machine.
    static bool connectTo(Socket &socket, int port, SocketType type = SocketType::TCP) {
        socket.setTimeout(10000);
        socket.setPort(port);
        socket.setType(type);
        return socket.establishConnection();
    }
};

TEST_F(SocketTest, EchoesOverTcpAndUdp) {
    for (SocketType type : {SocketType::TCP, SocketType::UDP}) {
        LocalPeer peer(type == SocketType::TCP ? SOCK_STREAM : SOCK_DGRAM,
                       type == SocketType::TCP ? echoTcp : echoUdp);
        Socket socket;
        std::string log = captureStandardOutput([&] { ASSERT_TRUE(connectTo(socket, peer.port, type)); });
        EXPECT_NE(log.find("INFO:\nEstablished socket connection. host:127.0.0.1, port:" + std::to_string(peer.port) +
                           ", type:" + (type == SocketType::TCP ? "TCP" : "UDP")),
                  std::string::npos)
            << log;
        const char message[] = "hello, peer";
        ASSERT_TRUE(socket.sendData(message, sizeof(message), 0));
        char reply[sizeof(message)] = {};
        ASSERT_TRUE(socket.receiveData(reply, sizeof(reply), 0));
        EXPECT_STREQ(reply, message);
        EXPECT_TRUE(socket.closeConnection());
        EXPECT_FALSE(socket.isConnected());
    }
}

TEST_F(SocketTest, AReceiveCollectsPiecesUntilTheBufferIsFull) {
    LocalPeer peer(SOCK_STREAM, [](int client) {
        send(client, "abc", 3, MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        send(client, "defgh", 5, MSG_NOSIGNAL);
        char wait;
        recv(client, &wait, 1, 0);
    });
    Socket socket;
    ASSERT_TRUE(connectTo(socket, peer.port));
    char buffer[9] = {};
    EXPECT_TRUE(socket.receiveData(buffer, 8, 0));
    EXPECT_STREQ(buffer, "abcdefgh");
}

TEST_F(SocketTest, ASilentOrVanishingPeerEndsTheReceiveWithWhatArrived) {
    struct Case {
        const char *what;
        std::function<void(int)> serve;
    };
    const Case cases[] = {
        // Sends part of the buffer and then nothing: the time-out ends the wait.
        {"silent", [](int client) {
             send(client, "0123456789", 10, MSG_NOSIGNAL);
             char wait;
             recv(client, &wait, 1, 0);
         }},
        // Sends part of the buffer and closes.
        {"closed", [](int client) { send(client, "0123456789", 10, MSG_NOSIGNAL); }},
        // Sends part of the buffer and resets the connection.
        {"reset", [](int client) {
             send(client, "0123456789", 10, MSG_NOSIGNAL);
             std::this_thread::sleep_for(std::chrono::milliseconds(50));
             linger hard{1, 0};
             setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
         }},
    };
    for (const Case &c : cases) {
        std::atomic<bool> connected{false};
        LocalPeer peer(SOCK_STREAM, onceConnected(connected, c.serve));
        Socket socket;
        ASSERT_TRUE(connectTo(socket, peer.port));
        connected = true;
        socket.setTimeout(2000);
        char buffer[16] = {};
        EXPECT_FALSE(socket.receiveData(buffer, sizeof(buffer), 0)) << c.what;
        EXPECT_EQ(std::string(buffer, 10), "0123456789") << c.what;
        // Sending to a peer that is gone fails instead of raising SIGPIPE.
        if (std::string(c.what) != "silent") {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::string block(65536, 'x');
            bool sent = true;
            for (int i = 0; i < 8 && sent; i++) {
                sent = socket.sendData(block.data(), block.size(), 0);
            }
            EXPECT_FALSE(sent) << c.what;
        }
        socket.closeConnection();
    }
}

// A peer that closed or reset its end would swallow the first send without a word (the
// kernel takes it and the peer answers with a reset): the send is refused and logged.
TEST_F(SocketTest, ASendToAPeerThatClosedOrResetFailsAtOnce) {
    struct Case {
        const char *what;
        std::function<void(int)> serve;
    };
    const Case cases[] = {
        {"closed", [](int) {}},
        {"reset",
         [](int client) {
             linger hard{1, 0};
             setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
         }},
    };
    for (const Case &c : cases) {
        std::atomic<bool> connected{false};
        LocalPeer peer(SOCK_STREAM, onceConnected(connected, c.serve));
        Socket socket;
        ASSERT_TRUE(connectTo(socket, peer.port));
        connected = true;
        // The receive ends when the peer's close (or reset) arrives.
        char byte = 0;
        EXPECT_FALSE(socket.receiveData(&byte, 1, 0)) << c.what;
        bool sent = true;
        std::string log = captureStandardOutput([&] { sent = socket.sendData("ping", 4, 0); });
        EXPECT_FALSE(sent) << c.what;
        EXPECT_NE(log.find("WARNING:\nCould not send socket data, the peer has "), std::string::npos)
            << c.what << "\n" << log;
        EXPECT_NE(log.find("port:" + std::to_string(peer.port) + ", type:TCP"), std::string::npos) << log;
    }
}

TEST_F(SocketTest, NothingToConnectToGivesAWarningAndNoSocket) {
    int port;
    {
        LocalPeer closed(SOCK_STREAM, [](int) {});
        port = closed.port;
        // Unblock its accept so the thread ends; the port is free again afterwards.
        Socket poke;
        connectTo(poke, closed.port);
    }
    Socket socket;
    std::string log = captureStandardOutput([&] { EXPECT_FALSE(connectTo(socket, port)); });
    EXPECT_NE(log.find("WARNING:\nCould not establish socket connection! host:127.0.0.1, port:" +
                       std::to_string(port) + ", type:TCP, connect:-1"),
              std::string::npos)
        << log;
    EXPECT_FALSE(socket.isConnected());

    socket.setHost("no-such-host.invalid");
    log = captureStandardOutput([&] { EXPECT_FALSE(connectTo(socket, 80)); });
    EXPECT_NE(log.find("WARNING:\nCould not establish socket connection! host:no-such-host.invalid, port:80, "
                       "type:TCP, error:"),
              std::string::npos)
        << log;
    EXPECT_FALSE(socket.isConnected());
    EXPECT_FALSE(socket.closeConnection());
    char byte = 0;
    EXPECT_FALSE(socket.sendData(&byte, 1, 0));
    EXPECT_FALSE(socket.receiveData(&byte, 1, 0));
}

TEST_F(SocketTest, ReconnectingAndDeletingCloseTheConnection) {
    // The peer sees its first connection end when the socket reconnects.
    bool firstEnded = false;
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    listen(listener, 4);
    int port = ntohs(address.sin_port);

    auto *socketObject = new Socket();
    ASSERT_TRUE(connectTo(*socketObject, port));
    int first = accept(listener, nullptr, nullptr);
    ASSERT_TRUE(socketObject->establishConnection());
    int second = accept(listener, nullptr, nullptr);
    char byte;
    firstEnded = recv(first, &byte, 1, 0) == 0;
    EXPECT_TRUE(firstEnded);
    EXPECT_EQ(Socket::getReferenceCount(), 1);

    delete socketObject;
    EXPECT_EQ(recv(second, &byte, 1, 0), 0);
    EXPECT_EQ(Socket::getReferenceCount(), 0);
    close(first);
    close(second);
    close(listener);
}

TEST_F(SocketTest, SocketsShareTheStartUpUntilTheLastGoes) {
    LocalPeer peer(SOCK_DGRAM, [](int) {});
    {
        Socket never;
        Socket a;
        Socket b;
        ASSERT_TRUE(connectTo(a, peer.port, SocketType::UDP));
        ASSERT_TRUE(connectTo(b, peer.port, SocketType::UDP));
        EXPECT_EQ(Socket::getReferenceCount(), 2);
    }
    // A socket that never connected took nothing and gives nothing back.
    EXPECT_EQ(Socket::getReferenceCount(), 0);
}

}  // namespace
