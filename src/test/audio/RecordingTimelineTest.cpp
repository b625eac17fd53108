// The end of a recorded demo: the timeline says when the last frame went on the screen
// and when it may leave it, and with a release file named the player waits for the
// recorder's word before its window closes.
#include "audio/RecordingTimeline.h"
#include "io/FileTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace {

class RecordingTimelineTest : public ScratchDirectoryTest {
protected:
    void TearDown() override {
        RecordingTimeline::getInstance().close();
        unsetenv(RecordingTimeline::RELEASE_VARIABLE);
        ScratchDirectoryTest::TearDown();
    }

    // Waits until the timeline file holds `word` at the start of a line.
    bool waitForLine(const std::string &word) {
        for (int i = 0; i < 6000; i++) {
            const std::string text = "\n" + readTextFile(root + "/timeline.txt");
            if (text.find("\n" + word + " ") != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(RecordingTimelineTest, TheLastFrameStaysUntilTheRecorderReleasesIt) {
    const std::string release = root + "/release";
    setenv(RecordingTimeline::RELEASE_VARIABLE, release.c_str(), 1);
    RecordingTimeline &timeline = RecordingTimeline::getInstance();
    timeline.open(root + "/timeline.txt");
    std::future<void> held = std::async(std::launch::async, [&timeline] { timeline.holdLastFrame(); });

    ASSERT_TRUE(waitForLine("end"));
    // Nothing has released it: the hold goes on (a while is all a test can see of that).
    EXPECT_EQ(held.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    EXPECT_EQ(readTextFile(root + "/timeline.txt").find("release "), std::string::npos);

    writeTextFile(release, "");
    held.get();
    EXPECT_TRUE(waitForLine("release"));
}

// Without a recorder waiting for the frame (no release file named), or once the limit has
// passed, nothing holds the program: it says when the frame went and carries on.
TEST_F(RecordingTimelineTest, WithoutARecorderOrPastTheLimitTheEndDoesNotWait) {
    struct Case {
        const char *what;
        bool releaseNamed;
    };
    for (const Case &c : {Case{"no release file named", false}, Case{"a release that never comes", true}}) {
        SCOPED_TRACE(c.what);
        if (c.releaseNamed) {
            setenv(RecordingTimeline::RELEASE_VARIABLE, (root + "/never").c_str(), 1);
        } else {
            unsetenv(RecordingTimeline::RELEASE_VARIABLE);
        }
        RecordingTimeline &timeline = RecordingTimeline::getInstance();
        timeline.open(root + "/timeline.txt");
        const std::string log = captureStandardOutput([&timeline] { timeline.holdLastFrame(0); });
        EXPECT_TRUE(waitForLine("end"));
        EXPECT_TRUE(waitForLine("release"));
        EXPECT_EQ(log.find("did not take the demo's last frame") != std::string::npos, c.releaseNamed) << log;
        timeline.close();
    }
}

}  // namespace
