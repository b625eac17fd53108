// MIDI input: status decoding and the JSON form, events handed out by demo time and
// only once, the queue's bound, a machine without any MIDI system, and real delivery
// through a virtual port of a private JACK server (jackd with its dummy driver).
#include "Logger.h"
#include "Settings.h"
#include "io/MidiControllerRtMidi.h"
#include "io/MidiManager.h"
#include "support/TestSupport.h"
#include "time/Timer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <rtmidi/RtMidi.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// environ is the process environment handed to posix_spawnp, so the spawned jackd sees the
// JACK_DEFAULT_SERVER that SetUp sets with setenv.
extern char **environ;

namespace {

// Counts the occurrences of part in text, overlapping ones included, because each search restarts
// one character after the last hit; it is used to check that a warning appears exactly once.
size_t countOf(const std::string &text, const std::string &part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

class MidiTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEngineState();
        LoggerSettings::getInstance().showMessageBox = false;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
        // The Timer reads the fake clock, which only moves when the test moves it, so demo time
        // changes only through setDemoTime and event stamps are exact and repeatable.
        fakeclock::set(fakeclock::START);
        timer = std::make_unique<Timer>(fakeclock::now);
        timer->start();
        // The manager keeps this raw pointer; TearDown clears it before the fixture's unique_ptr
        // destroys the Timer.
        MidiManager::getInstance().setTimer(timer.get());
        // A JACK server of the machine's (or of another test) must not answer here.
        serverName = "engine-midi-test-" + std::to_string(getpid());
        // JACK clients connect to the server that JACK_DEFAULT_SERVER names; the process id keeps
        // concurrent runs apart.
        setenv("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
        // This stops JACK clients from launching a server of their own when none answers, so the
        // test without a MIDI system really finds no server.
        setenv("JACK_NO_START_SERVER", "1", 1);
    }

    void TearDown() override {
        // The manager is a singleton that outlives the fixture, so its controllers are removed
        // here and its timer pointer is cleared; otherwise the next test would start with them.
        MidiManager::getInstance().exit();
        MidiManager::getInstance().setTimer(nullptr);
    }

    // Events take the timer's demo time when they are added, and getNewEvents compares that stamp
    // against this time.
    void setDemoTime(double seconds) { timer->setTime(seconds); }

    std::unique_ptr<Timer> timer;
    std::string serverName;
};

TEST_F(MidiTest, StatusBytesGiveTypeAndChannel) {
    struct Case {
        std::vector<uint8_t> message;
        int32_t type;
        int32_t channel;
    };
    // The expected type is the status byte's high nibble and the channel is its low nibble plus
    // one. For example, 0x92 gives type 0x90 = 144 and channel 2 + 1 = 3. Bytes from 0xF0 up have
    // no channel (-1), and 0xF4 is expected to give no type. A first byte below 0x80 gives no type
    // but still gives a channel from its low nibble: 0x3C gives 12 + 1 = 13.
    const Case cases[] = {
        {{0x92, 0x3C, 0x64}, 144, 3}, {{0x80, 0x3C, 0x00}, 128, 1},  {{0xBF, 0x07, 0x7F}, 176, 16},
        {{0xE0, 0x00, 0x40}, 224, 1}, {{0xF8}, 248, -1},             {{0xF4}, -1, -1},
        {{0xFF}, 255, -1},            {{0xF0, 0x7E, 0xF7}, 240, -1}, {{0x3C, 0x40}, -1, 13},
    };
    for (const Case &c : cases) {
        MidiEvent event;
        event.message = c.message;
        event.decodeStatus();
        // The status byte is streamed as a number so that a failing case names itself.
        EXPECT_EQ(event.type, c.type) << static_cast<int>(c.message[0]);
        EXPECT_EQ(event.channel, c.channel) << static_cast<int>(c.message[0]);
    }
}

TEST_F(MidiTest, EventsCarryTheirDemoTimeAndReadBackAsJson) {
    MidiControllerRtMidi controller(timer.get());
    setDemoTime(1.5);
    // The event's demo time comes from the timer (1.5), not from the delta given to addEvent, and
    // each added event is logged at debug level as its JSON form.
    std::string log = captureStandardOutput([&] { controller.addEvent(0.1234567890123456789, {0x92, 0x3C, 0x64}); });
    EXPECT_NE(log.find("DEBUG:\nMIDI Event: {\"demoTime\":1.5,"), std::string::npos) << log;
    std::vector<MidiEvent> events = controller.getNewEvents();
    ASSERT_EQ(events.size(), 1u);
    nlohmann::json json = nlohmann::json::parse(events[0].toJsonString());
    EXPECT_EQ(json["demoTime"], 1.5);
    // The JSON keeps 15 significant digits of the delta, so 0.1234567890123456789 becomes
    // 0.123456789012346.
    EXPECT_EQ(json["deltaTime"], 0.123456789012346);
    EXPECT_EQ(json["type"], 144);
    EXPECT_EQ(json["channel"], 3);
    EXPECT_EQ(json["message"], nlohmann::json::array({146, 60, 100}));
    // The JSON form is compact and contains no spaces at all.
    EXPECT_EQ(events[0].toJsonString().find(' '), std::string::npos);

    // An empty message is only traced, not queued. The size stays 1, which is the event handed out
    // above; it is still in the queue after getNewEvents.
    log = captureStandardOutput([&] { controller.addEvent(0.0, {}); });
    EXPECT_NE(log.find("TRACE:\nEmpty MIDI event received"), std::string::npos) << log;
    EXPECT_EQ(controller.getQueueSize(), 1u);
}

TEST_F(MidiTest, EventsAreHandedOutOnceWhenTheirDemoTimeHasCome) {
    MidiControllerRtMidi controller(timer.get());
    setDemoTime(2.0);
    controller.addEvent(0.0, {0x90, 1, 1});
    setDemoTime(3.0);
    controller.addEvent(0.0, {0x90, 2, 1});
    // The clock moved back: both wait until their time comes again.
    setDemoTime(1.0);
    EXPECT_TRUE(controller.getNewEvents().empty());
    // At 2.5 only the event stamped 2.0 is due; the one stamped 3.0 keeps waiting.
    setDemoTime(2.5);
    std::vector<MidiEvent> events = controller.getNewEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message[1], 1);
    // Calling again straight away returns nothing, because each event is handed out only once.
    EXPECT_TRUE(controller.getNewEvents().empty());
    setDemoTime(3.0);
    events = controller.getNewEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message[1], 2);
    EXPECT_TRUE(controller.getNewEvents().empty());
}

TEST_F(MidiTest, TheQueueStaysWithinItsLimit) {
    MidiControllerRtMidi controller(timer.get());
    controller.setQueueLimit(4);
    setDemoTime(1.0);
    for (uint8_t i = 0; i < 3; i++) {
        controller.addEvent(0.0, {0x90, i, 1});
    }
    // All three are due at 1.0 and are handed out, yet they still take places in the queue until
    // room is needed.
    EXPECT_EQ(controller.getNewEvents().size(), 3u);
    // Handed-out events make room first; nothing waiting is lost.
    for (uint8_t i = 3; i < 7; i++) {
        controller.addEvent(0.0, {0x90, i, 1});
    }
    // The four new events fill the limit of 4 by pushing out the three handed-out ones, so nothing
    // counts as dropped.
    EXPECT_EQ(controller.getQueueSize(), 4u);
    EXPECT_EQ(controller.getDroppedEventCount(), 0u);
    // A flood nobody reads drops the oldest waiting events, with one warning.
    std::string log = captureStandardOutput([&] {
        for (uint8_t i = 7; i < 20; i++) {
            controller.addEvent(0.0, {0x90, i, 1});
        }
    });
    EXPECT_EQ(controller.getQueueSize(), 4u);
    // Four waiting plus 13 new make 17 events for 4 places, so the 13 oldest (values 3 to 15) are
    // dropped and 16 to 19 remain.
    EXPECT_EQ(controller.getDroppedEventCount(), 13u);
    // The whole flood gives a single warning, not one per dropped event.
    EXPECT_EQ(countOf(log, "MIDI event queue full"), 1u) << log;
    std::vector<MidiEvent> events = controller.getNewEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events.front().message[1], 16);
    EXPECT_EQ(events.back().message[1], 19);
}

TEST_F(MidiTest, WithoutAnyMidiSystemTheControllerFailsSoundly) {
    MidiManager &manager = MidiManager::getInstance();
    // The manager creates and owns the controller and removes it again in exit.
    MidiController *controller = manager.addMidiController();
    ASSERT_NE(controller, nullptr);
    std::string log = captureStandardOutput([&] {
        // Whether init finds a MIDI system depends on the library's build; with none
        // running there is no port to list or connect either way.
        if (controller->init()) {
            EXPECT_TRUE(controller->listAvailablePorts().empty());
            EXPECT_FALSE(controller->connect(0));
        }
        EXPECT_FALSE(controller->getPort().connected);
        // Disconnecting a controller that never connected still reports success.
        EXPECT_TRUE(controller->disconnect());
    });
    // Without a MIDI system the calls may log, but never at the FATAL level.
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
    log = captureStandardOutput([&] { EXPECT_TRUE(manager.exit()); });
    // exit reports how many controllers it cleans up (here the one added above) and leaves the
    // list empty.
    EXPECT_NE(log.find("DEBUG:\nCleaning up MIDI 1 controllers"), std::string::npos) << log;
    EXPECT_TRUE(manager.getMidiControllers().empty());
}

// A private JACK server with the dummy driver, for the test's lifetime.
class JackServer {
public:
    // Starts jackd under the given server name with no real-time scheduling and with the dummy
    // driver, which needs no sound hardware. pid stays -1 only if the spawn itself fails.
    explicit JackServer(const std::string &name) {
        std::vector<std::string> arguments = {"jackd", "-n", name, "--no-realtime", "-d", "dummy"};
        std::vector<char *> argv;
        for (std::string &argument : arguments) {
            // The argv entries point into arguments, which must stay alive until posix_spawnp has
            // started the child.
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output goes to /dev/null and its standard error is duplicated onto
        // it, which keeps the server's messages out of the captured test output.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // posix_spawnp searches PATH for jackd and passes the current environment, including the
        // server name.
        if (posix_spawnp(&pid, "jackd", &actions, nullptr, argv.data(), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }

    ~JackServer() {
        if (pid > 0) {
            // SIGTERM stops the server and waitpid reaps it, so no zombie is left; a failed spawn
            // leaves nothing to stop.
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    pid_t pid = -1;
};

// This error callback discards RtMidi's errors, so the attempts made while the server is still
// starting stay quiet.
void ignoreMidiErrors(RtMidiError::Type, const std::string &, void *) {}

TEST_F(MidiTest, EventsFromAVirtualPortArriveByDemoTime) {
    // command -v exits with a non-zero status when jackd is not on PATH.
    if (system("command -v jackd >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "jackd is not installed";
    }
    JackServer server(serverName);
    ASSERT_GT(server.pid, 0);

    // The device: a virtual output port, opened once the server answers.
    std::unique_ptr<RtMidiOut> device;
    // Makes up to 100 tries, 100 ms apart (about ten seconds), while the server starts. Each try
    // opens a fresh virtual port and uses an input client to probe whether any port is visible. A
    // failed try drops the device, so device is null after the loop only if no try succeeded.
    for (int attempt = 0; attempt < 100; attempt++) {
        device = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "engine-test-device");
        device->setErrorCallback(ignoreMidiErrors);
        device->openVirtualPort("engine-test-out");
        RtMidiIn probe(RtMidi::UNIX_JACK, "engine-test-probe");
        probe.setErrorCallback(ignoreMidiErrors);
        if (probe.getPortCount() > 0) {
            break;
        }
        device.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(device, nullptr) << "the JACK server did not start";

    MidiController *controller = MidiManager::getInstance().addMidiController();
    ASSERT_TRUE(controller->init());
    uint32_t index = UINT32_MAX;
    std::vector<MidiPort> ports = controller->listAvailablePorts();
    // The listed names hold the virtual port's name as a substring; if several ports match, the
    // last one wins.
    for (const MidiPort &port : ports) {
        if (port.name.find("engine-test-out") != std::string::npos) {
            index = static_cast<uint32_t>(port.index);
        }
    }
    ASSERT_NE(index, UINT32_MAX);
    // On connecting, the controller logs the opened port at the info level.
    std::string log = captureStandardOutput([&] { ASSERT_TRUE(controller->connect(index)); });
    EXPECT_NE(log.find("INFO:\nMIDI port open #"), std::string::npos) << log;
    EXPECT_TRUE(controller->getPort().connected);

    // Demo time is fixed at 4.0 before sending, so whatever arrives is stamped 4.0 and is due at
    // once.
    setDemoTime(4.0);
    const std::vector<unsigned char> noteOn = {0x92, 0x3C, 0x64};
    // JACK connects the ports in its own time and a loaded machine may miss cycles:
    // the message is repeated until one arrives.
    for (int attempt = 0; attempt < 300 && controller->getQueueSize() == 0; attempt++) {
        device->sendMessage(&noteOn);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_GE(controller->getQueueSize(), 1u);
    std::vector<MidiEvent> events = controller->getNewEvents();
    // More than one copy may have arrived; only the first is checked.
    ASSERT_GE(events.size(), 1u);
    nlohmann::json json = nlohmann::json::parse(events[0].toJsonString());
    EXPECT_EQ(json["demoTime"], 4.0);
    EXPECT_EQ(json["type"], 144);
    EXPECT_EQ(json["channel"], 3);
    EXPECT_EQ(json["message"], nlohmann::json::array({146, 60, 100}));

    // The device goes away: the controller keeps running and lets go cleanly.
    device.reset();
    // Once the device is gone, its port no longer appears in the list.
    for (const MidiPort &port : controller->listAvailablePorts()) {
        EXPECT_EQ(port.name.find("engine-test-out"), std::string::npos);
    }
    // An index past the list fails to connect, yet the controller keeps its earlier port marked as
    // connected until disconnect.
    EXPECT_FALSE(controller->connect(index + 10));
    EXPECT_TRUE(controller->getPort().connected);
    EXPECT_TRUE(controller->disconnect());
    EXPECT_FALSE(controller->getPort().connected);
    // exit still succeeds after the port has already been disconnected.
    EXPECT_TRUE(MidiManager::getInstance().exit());
}

}  // namespace
