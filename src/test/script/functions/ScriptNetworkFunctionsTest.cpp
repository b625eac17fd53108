// The HTTP, socket and MIDI functions in a real heap: XMLHttpRequest round trips
// through curlAsyncSend and processFutures against a local server, delivery of
// requests nobody references any more and of handlers that throw, sockets driven by a
// script with its own buffers, and MIDI events polled as objects.
#include "ScriptFunctionsTestSupport.h"

#include "io/Curl.h"
#include "io/MidiController.h"
#include "io/MidiManager.h"
#include "io/Socket.h"
#include "script/bindings/ScriptBindingState.h"
#include "support/BuildPaths.h"
#include "support/HttpTestServer.h"
#include "time/Timer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

// Every test gets curl's global state, Core.js evaluated in the heap, and an empty global `log`
// that the script handlers push to and the tests read back joined with '|'.
class ScriptNetworkFunctionsTest : public ScriptFunctionsTest {
protected:
    void SetUp() override {
        ScriptFunctionsTest::SetUp();
        ASSERT_TRUE(Curl::globalInit());
        // Evaluated before any test code runs, so everything Core.js defines is there when the
        // test scripts run.
        ASSERT_TRUE(engine->evalString(readTextFile(std::string(engineSourceDir) +
                                                    "/src/main/resources/_embedded/Core.js")));
        ASSERT_TRUE(engine->evalString("var log = [];"));
    }

    void TearDown() override {
        // Curl is cleaned up before the heap goes. As the throwing-handler test shows, cleanup
        // ends a transfer that is still pending.
        Curl::globalCleanup();
        ScriptFunctionsTest::TearDown();
    }

    // Calls processFutures until `count` requests are no longer pending (or 10 s pass).
    void deliverUntilPending(size_t count) {
        // Each pending request has an entry here, and a processFutures call removes the entries it
        // delivers.
        auto &futures = ScriptBindingState::getInstance().curlFutures;
        // At most 1000 rounds of 10 ms, so about 10 s. After a timeout it returns anyway and the
        // expectations that follow fail.
        for (int wait = 0; wait < 1000; wait++) {
            valueOf("processFutures()");
            if (futures.size() <= count) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    HttpTestServer server;
};

TEST_F(ScriptNetworkFunctionsTest, XmlHttpRequestRoundTrip) {
    ASSERT_TRUE(engine->evalString(
        "var request = new XMLHttpRequest();"
        "request.open('PUT', '" + server.url("/echo") + "');"
        "request.setRequestHeader('X-Count', 7);"
        "var Base = function() {}; Base.prototype.inherited = 'yes';"
        "var extra = new Base(); extra.own = 'mine';"
        "request.headers = extra;"
        "request.onreadystatechange = function() { log.push('state ' + request.readyState); };"
        "request.onload = function() { log.push('load ' + request.status + ' ' + request.responseText); };"
        "request.onerror = function() { log.push('error'); };"
        "request.send('the body');"));
    // send() only starts the transfer. No state change reaches the script until processFutures
    // delivers it, so the state is still 0 here.
    EXPECT_EQ(valueOf("request.readyState"), "0");
    deliverUntilPending(0);
    // /echo answers with the method and the body, and onreadystatechange runs once, with state 4,
    // before onload.
    EXPECT_EQ(valueOf("log.join('|')"), "state 4|load 200 PUT the body");
    const RecordedRequest received = server.waitForRequests(1).at(0);
    EXPECT_EQ(received.method, "PUT");
    // The recorded header names are lower case. The headers object sends its inherited property as
    // well as its own.
    EXPECT_EQ(received.headers.at("inherited"), "yes");
    EXPECT_EQ(received.headers.at("own"), "mine");

    // A number header, a status of 400 and more, and send() without data.
    ASSERT_TRUE(engine->evalString("log = []; var failing = new XMLHttpRequest();"
                                   "failing.open('GET', '" + server.url("/status/404") + "');"
                                   "failing.setRequestHeader('X-Number', 12.5);"
                                   "failing.onload = function() { log.push('load'); };"
                                   "failing.onerror = function() { log.push('error ' + failing.status); };"
                                   "failing.send();"));
    deliverUntilPending(0);
    // A status of 404 goes to onerror, not to onload.
    EXPECT_EQ(valueOf("log.join('|')"), "error 404");
    // The number header arrives as its string form, "12.5".
    EXPECT_EQ(server.waitForRequests(2).at(1).headers.at("x-number"), "12.5");
    // The response text is still set after the request fails.
    EXPECT_EQ(valueOf("failing.responseText"), "status 404");
}

// Any bytes a server sends arrive as a string of their full length: a leading 0xFF is
// no Symbol marker, a NUL does not end the text, and what is not UTF-8 reads U+FFFD.
// A request body with a NUL goes out whole as well.
TEST_F(ScriptNetworkFunctionsTest, BodiesArriveAsWholeText) {
    struct BodyCase {
        const char *path;
        const char *body;
        // Compared with === inside the script, so a NUL or a surrogate pair must match exactly.
        const char *expected;  // a script expression the response text must equal
    };
    // Each path makes the test server answer with a fixed body, and the last case sends a body to
    // /echo.
    const BodyCase cases[] = {
        {"/bytes/ff616263", "", "'\\ufffdabc'"},
        {"/bytes/61620063646566", "", "'ab\\u0000cdef'"},
        {"/bytes/82", "", "'\\ufffd'"},
        {"/bytes/c3a9e282ac", "", "'\\u00e9\\u20ac'"},
        {"/bytes/f09f9880", "", "'\\ud83d\\ude00'"},
        {"/echo", "a\\u0000b", "'POST a\\u0000b'"},
    };
    for (const BodyCase &c : cases) {
        ASSERT_TRUE(engine->evalString(std::string("var r = new XMLHttpRequest(); r.open('POST', '") +
                                       server.url(c.path) + "'); r.send('" + c.body + "');"));
        // Each case is delivered before the next one reassigns the global `r`.
        deliverUntilPending(0);
        EXPECT_EQ(valueOf("r.status"), "200") << c.path;
        EXPECT_EQ(valueOf("typeof r.responseText"), "string") << c.path;
        // On failure, the JSON form of the text shows which characters differ.
        EXPECT_EQ(valueOf(std::string("r.responseText === ") + c.expected), "true")
            << c.path << ": " << valueOf("JSON.stringify(r.responseText)");
    }
}

TEST_F(ScriptNetworkFunctionsTest, UnreferencedRequestsAreStillDelivered) {
    ASSERT_TRUE(engine->evalString("(function() {"
                                   "  var request = new XMLHttpRequest();"
                                   "  request.open('GET', '" + server.url("/echo") + "');"
                                   "  request.onload = function() { log.push(request.responseText); };"
                                   "  request.send();"
                                   "})();"));
    // The request is reachable only from the closed-over scope of a function that has returned.
    // Two forced collections give the heap the chance to reclaim it before delivery.
    duk_gc(ctx, 0);
    duk_gc(ctx, 0);
    deliverUntilPending(0);
    // The method echoed with an empty body.
    EXPECT_EQ(valueOf("log.join('|')"), "GET ");
}

TEST_F(ScriptNetworkFunctionsTest, AThrowingHandlerLeavesOnlyTheOtherRequestsPending) {
    ASSERT_TRUE(engine->evalString(
        "var first = new XMLHttpRequest(); first.open('GET', '" + server.url("/echo") + "');"
        "first.onload = function() { throw new Error('handler failed'); };"
        "first.send();"));
    // Let the first transfer finish before the slow one starts.
    auto &futures = ScriptBindingState::getInstance().curlFutures;
    ASSERT_EQ(futures.size(), 1u);
    // Waiting here means the first transfer is already done when the slow one starts, so the next
    // processFutures delivers the first and finds the second still pending.
    futures.front().wait();
    ASSERT_TRUE(engine->evalString(
        "var slow = new XMLHttpRequest(); slow.open('GET', '" + server.url("/silent") + "');"
        "slow.onreadystatechange = function() { log.push('slow ' + slow.status); };"
        "slow.send();"));
    // processFutures returns the thrown handler's error text and still drops the request that
    // failed.
    EXPECT_NE(valueOf("processFutures()").find("handler failed"), std::string::npos);
    EXPECT_EQ(futures.size(), 1u);
    // With only the silent request left, a further call has nothing to deliver and returns
    // undefined.
    EXPECT_EQ(valueOf("processFutures()"), "undefined");
    EXPECT_EQ(futures.size(), 1u);
    // The pending request ends when the library is cleaned up at exit.
    Curl::globalCleanup();
    // The transfer ended by cleanup is delivered with status 0, through onreadystatechange.
    deliverUntilPending(0);
    EXPECT_EQ(valueOf("log.join('|')"), "slow 0");
}

TEST_F(ScriptNetworkFunctionsTest, ARefusedMethodEndsWithStatusZero) {
    ASSERT_TRUE(engine->evalString(
        "var odd = new XMLHttpRequest(); odd.open('get', '" + server.url("/echo") + "');"
        "odd.onreadystatechange = function() { log.push('done ' + odd.status); };"
        "odd.onload = function() { log.push('load'); };"
        "odd.send('x');"));
    // The lower-case method ends the request with status 0. onreadystatechange runs but onload
    // does not.
    deliverUntilPending(0);
    EXPECT_EQ(valueOf("log.join('|')"), "done 0");
}

// A TCP peer that echoes what it receives.
class EchoPeer {
public:
    EchoPeer() {
        // sin_port stays 0 after the brace initialisation, so the kernel picks a free loopback
        // port, and getsockname reads back which one it picked.
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
        listen(listener, 1);
        // Serves one client only and echoes each chunk until recv reports the close (0) or an
        // error.
        thread = std::thread([this] {
            int client = accept(listener, nullptr, nullptr);
            char buffer[256];
            ssize_t count;
            while (client >= 0 && (count = recv(client, buffer, sizeof(buffer), 0)) > 0) {
                send(client, buffer, static_cast<size_t>(count), MSG_NOSIGNAL);
            }
            if (client >= 0) {
                close(client);
            }
        });
    }
    ~EchoPeer() {
        // Shutting down the listener lets the thread return from an accept still waiting for a
        // client, so join does not block when no client ever connected.
        shutdown(listener, SHUT_RDWR);
        thread.join();
        close(listener);
    }
    int listener;
    int port;
    std::thread thread;
};

TEST_F(ScriptNetworkFunctionsTest, ScriptTalksOverASocket) {
    EchoPeer peer;
    ASSERT_TRUE(engine->evalString("var s = socketNew();"
                                   "socketSetPort(s, " + std::to_string(peer.port) + ");"
                                   "socketSetType(s, true);"));
    // A socket handle reaches the script as a bare pointer, so the test reads the Socket from the
    // global directly.
    EXPECT_EQ(valueOf("typeof s"), "pointer");
    duk_get_global_string(ctx, "s");
    auto *socket = static_cast<Socket *>(duk_get_pointer(ctx, -1));
    duk_pop(ctx);
    ASSERT_NE(socket, nullptr);
    // Generous where the echo must come back, however slow the machine.
    socket->setTimeout(10000);
    EXPECT_EQ(valueOf("socketEstablishConnection(s)"), "true");
    EXPECT_EQ(valueOf("socketSendData(s, new Uint8Array([1, 2, 3, 250]))"), "true");
    EXPECT_EQ(valueOf("var reply = new Uint8Array(4); socketReceiveData(s, reply)"), "true");
    EXPECT_EQ(valueOf("Array.prototype.join.call(reply, ',')"), "1,2,3,250");
    // Fewer bytes than the buffer holds: false, with what came in the buffer.
    EXPECT_EQ(valueOf("socketSendData(s, new Uint8Array([9, 8]))"), "true");
    // A shorter timeout, because this receive is expected to wait it out.
    socket->setTimeout(2000);
    // Only two bytes come back for a 4-byte buffer, so the receive reports false, with the two
    // bytes already stored.
    EXPECT_EQ(valueOf("var big = new Uint8Array(4); socketReceiveData(s, big)"), "false");
    EXPECT_EQ(valueOf("big[0] + ',' + big[1]"), "9,8");
    // Not a buffer: nothing to send or receive.
    EXPECT_EQ(valueOf("socketSendData(s, 'text')"), "true");
    EXPECT_EQ(valueOf("socketCloseConnection(s)"), "true");
    EXPECT_EQ(valueOf("socketSendData(s, new Uint8Array([1]))"), "false");
    // A second delete does nothing, and a deleted handle cannot connect.
    EXPECT_EQ(valueOf("socketDelete(s); socketDelete(s); socketEstablishConnection(s)"), "false");
    EXPECT_EQ(valueOf("socketEstablishConnection(null)"), "false");
    // The deletes removed the socket from the registry of script sockets.
    EXPECT_TRUE(ScriptBindingState::getInstance().scriptSockets.empty());
}

TEST_F(ScriptNetworkFunctionsTest, SendingToAPeerThatHasClosedReportsFalse) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_TRUE(engine->evalString("var s = socketNew(); socketSetPort(s, " +
                                   std::to_string(ntohs(address.sin_port)) + ");"));
    duk_get_global_string(ctx, "s");
    static_cast<Socket *>(duk_get_pointer(ctx, -1))->setTimeout(10000);
    duk_pop(ctx);
    EXPECT_EQ(valueOf("socketEstablishConnection(s)"), "true");
    // The peer is accepted and closed at once, so the script's next receive sees the close.
    int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    close(peer);

    // The receive ends when the peer's close arrives; the send after it must not
    // report success.
    std::string log = captureStandardOutput([&] {
        EXPECT_EQ(valueOf("socketReceiveData(s, new Uint8Array(1))"), "false");
        // Once the close has arrived, sending fails and the log names the closed peer.
        EXPECT_EQ(valueOf("socketSendData(s, new Uint8Array([1, 2]))"), "false");
    });
    EXPECT_NE(log.find("Could not send socket data, the peer has closed the connection!"), std::string::npos) << log;
    // Deleted so the socket registry is empty again before the next test.
    ASSERT_TRUE(engine->evalString("socketDelete(s);"));
    close(listener);
}

TEST_F(ScriptNetworkFunctionsTest, SocketTypeOneIsUdpAndAnythingElseTcp) {
    // The boolean true is loosely equal to 1 in JS but still gives TCP, so only the number 1
    // counts.
    const std::pair<const char *, bool> cases[] = {{"1", true}, {"2", false}, {"true", false}, {"0", false}};
    for (const auto &c : cases) {
        ASSERT_TRUE(engine->evalString(std::string("var t = socketNew(); socketSetType(t, ") + c.first + ");"));
        duk_get_global_string(ctx, "t");
        auto *socket = static_cast<Socket *>(duk_get_pointer(ctx, -1));
        duk_pop(ctx);
        ASSERT_NE(socket, nullptr);
        EXPECT_EQ(socket->getType() == SocketType::UDP, c.second) << c.first;
        ASSERT_TRUE(engine->evalString("socketDelete(t);"));
    }
}

TEST_F(ScriptNetworkFunctionsTest, MidiEventsArePolledOnceAsObjects) {
    // Time comes from the fake clock, so an event's demoTime is the timer value when it was added.
    fakeclock::set(fakeclock::START);
    Timer timer(fakeclock::now);
    timer.start();
    MidiManager &manager = MidiManager::getInstance();
    manager.setTimer(&timer);
    MidiController *first = manager.addMidiController();
    MidiController *second = manager.addMidiController();
    timer.setTime(1.0);
    // The type is the status with its low nibble cleared (146 → 144), and the channel is the low
    // nibble plus one (2 → 3). A message with no channel, such as 248, gets -1.
    first->addEvent(0.5, {0x92, 0x3C, 0x64});
    second->addEvent(0.25, {0xF8});
    timer.setTime(5.0);
    // Added at time 5, so a poll at time 2 leaves it out until the timer reaches 5.
    first->addEvent(0.0, {0x80, 0x3C, 0x00});  // later than the poll below
    timer.setTime(2.0);

    EXPECT_EQ(valueOf("JSON.stringify(midiManagerPollEvents())"),
              "[{\"demoTime\":1,\"deltaTime\":0.5,\"type\":144,\"channel\":3,\"message\":[146,60,100]},"
              "{\"demoTime\":1,\"deltaTime\":0.25,\"type\":248,\"channel\":-1,\"message\":[248]}]");
    // Polled events are handed out once, so a second poll at the same time returns nothing.
    EXPECT_EQ(valueOf("midiManagerPollEvents().length"), "0");
    timer.setTime(5.0);
    EXPECT_EQ(valueOf("midiManagerPollEvents()[0].type"), "128");
    // The manager is a singleton, so its controllers are cleared and its pointer to this stack
    // timer is dropped before the timer goes out of scope.
    manager.exit();
    manager.setTimer(nullptr);
}

}  // namespace
