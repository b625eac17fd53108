// The player's part in HTTP and MIDI: libcurl loads as the player starts, a demo's
// request is delivered between frames, and exit cancels a request still running and
// releases the MIDI controllers before the script engine goes.
#include "support/HttpTestServer.h"
#include "support/PlayerTestSupport.h"

#include "io/Curl.h"
#include "io/MidiController.h"
#include "io/MidiManager.h"
#include "time/SystemTime.h"

#include <thread>

namespace {

using PlayerNetworkTest = PlayerTest;

// libcurl is loaded by the player's start, before the first frame: a missing library
// is said before the demo draws anything.
TEST_F(PlayerNetworkTest, CurlLoadsAsThePlayerStarts) {
    startPlayer();
    EXPECT_TRUE(Curl::isAvailable());
    EXPECT_TRUE(DemoSettings::getInstance().networking);
}

TEST_F(PlayerNetworkTest, RequestBeforeTheFirstFrameIsDeliveredAndExitCancelsWhatStillRuns) {
    HttpTestServer server;
    startPlayer();
    EXPECT_EQ(player().getMidiManager(), &MidiManager::getInstance());

    ASSERT_EQ(scriptValue("var log = [];"
                          "var quick = new XMLHttpRequest(); quick.open('POST', '" + server.url("/echo") + "');"
                          "quick.onload = function() { log.push(quick.responseText); };"
                          "quick.send('ping');"
                          "var stuck = new XMLHttpRequest(); stuck.open('GET', '" + server.url("/silent") + "');"
                          "stuck.send(); log.length"),
              "0");
    EXPECT_TRUE(Curl::isAvailable());
    EXPECT_TRUE(DemoSettings::getInstance().networking);
    server.waitForRequests(2);
    for (int frame = 0; frame < 500 && scriptValue("log.length") == "0"; frame++) {
        scriptValue("processFutures()");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(scriptValue("log.join('|')"), "POST ping");

    MidiController *controller = MidiManager::getInstance().addMidiController();
    controller->addEvent(0.0, {0x90, 60, 100});
    std::string log = captureStandardOutput([&] { EXPECT_TRUE(player().exit()); });
    started = false;
    EXPECT_NE(log.find("curl_easy_perform() failed: Operation was aborted by an application callback"),
              std::string::npos)
        << log;
    EXPECT_TRUE(MidiManager::getInstance().getMidiControllers().empty());
    EXPECT_FALSE(Curl::isAvailable());
}

}  // namespace
