// ".track" files byte by byte: what is written, what is read back, damaged files that
// must be refused, the file names, and saving that never erases a track's data.
#include "sync/SyncDevice.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace {

using Bytes = std::vector<uint8_t>;

std::string identity(const std::string &path) {
    return path;
}

Bytes readBytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string &path, const Bytes &bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SyncTrackFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetEngineState();
        device = sync_create_device(scratch.path() + "/sync");
        ASSERT_TRUE(device);
        sync_set_track_path_callback(device.get(), identity);
    }

    sync_track *track(const std::string &name) { return device->tracks[static_cast<size_t>(create_track(device.get(), name))].get(); }
    std::string pathOf(const std::string &name) { return scratch.path() + "/sync_" + name + ".track"; }

    ScratchDirectory scratch;
    std::unique_ptr<sync_device> device;
};

// Three keys: rows -3, 0 and 300; values 0.5, -1.25 and 1e6; linear, smooth, ramp.
const Bytes THREE_KEYS = {
    0x03, 0x00, 0x00, 0x00,                                      // count
    0xFD, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x3F, 0x01,        // -3, 0.5, linear
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0xBF, 0x02,        // 0, -1.25, smooth
    0x2C, 0x01, 0x00, 0x00, 0x00, 0x24, 0x74, 0x49, 0x03,        // 300, 1e6, ramp
};

TEST_F(SyncTrackFileTest, KeysRoundTripThroughTheFileByteByByte) {
    sync_track *written = track("camera:z");
    written->keys = {{-3, 0.5f, KEY_LINEAR}, {0, -1.25f, KEY_SMOOTH}, {300, 1e6f, KEY_RAMP}};
    ASSERT_EQ(sync_write_track_file(written, pathOf("camera:z")), 0);
    EXPECT_EQ(readBytes(pathOf("camera:z")), THREE_KEYS);
    EXPECT_FALSE(fileExists(pathOf("camera:z") + ".tmp"));

    sync_track read("camera:z");
    ASSERT_EQ(sync_read_track_file(device.get(), &read), 0);
    ASSERT_EQ(read.keys.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(read.keys[i].row, written->keys[i].row);
        EXPECT_EQ(read.keys[i].value, written->keys[i].value);
        EXPECT_EQ(read.keys[i].type, written->keys[i].type);
    }
}

TEST_F(SyncTrackFileTest, DamagedFilesAreRefusedAndLeaveTheTrackAsItWas) {
    struct Case {
        const char *what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"shorter than the count", {0x01, 0x00}},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"count beyond the data", {0xE8, 0x03, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00}},
        {"last key cut short", {0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x05}},
        {"bytes after the last key", {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00}},
        {"unknown interpolation", {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x07}},
    };
    for (const Case &c : cases) {
        writeBytes(pathOf("bad"), c.bytes);
        sync_track bad("bad");
        bad.keys = {{1, 9.0f, KEY_STEP}};
        std::string log = captureStandardOutput([&] { EXPECT_EQ(sync_read_track_file(device.get(), &bad), -1) << c.what; });
        EXPECT_NE(log.find("Could not read sync track file '" + pathOf("bad") + "'"), std::string::npos) << c.what;
        ASSERT_EQ(bad.keys.size(), 1u) << c.what;
        EXPECT_EQ(bad.keys[0].value, 9.0f) << c.what;
    }
}

TEST_F(SyncTrackFileTest, KeysOutOfOrderInAFileAreSortedAndAMissingFileGivesNoKeys) {
    writeBytes(pathOf("unsorted"), {0x02, 0x00, 0x00, 0x00,                                //
                                     0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00,  // 10, 1.0
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}); // 0, 0.0, linear
    sync_track *unsorted = sync_get_track(device.get(), "unsorted");
    ASSERT_EQ(unsorted->keys.size(), 2u);
    EXPECT_DOUBLE_EQ(sync_get_val(unsorted, 5.0), 0.5);

    std::string log = captureStandardOutput([&] { EXPECT_TRUE(sync_get_track(device.get(), "missing")->keys.empty()); });
    EXPECT_EQ(log.find("Could not read"), std::string::npos);
}

TEST_F(SyncTrackFileTest, TrackPathsAreNotCutAndTheDefaultTransformEscapesEveryOtherByte) {
    std::string longName(400, 'x');
    EXPECT_EQ(sync_track_path(device.get(), longName), scratch.path() + "/sync_" + longName + ".track");
    EXPECT_EQ(sync_track_path_escape("/tmp/sync_cam:z 1.track"), "-2Ftmp-2Fsync_cam-3Az-201.track");
    EXPECT_EQ(sync_track_path_escape(std::string("\xFF\x01", 2)), "-FF-01");
}

TEST_F(SyncTrackFileTest, SavingSkipsTracksAwaitingTheEditorAndGoesOnPastAFailure) {
    writeBytes(pathOf("kept"), THREE_KEYS);
    sync_track *kept = track("kept");
    kept->awaitingEditor = true;
    ASSERT_EQ(mkdir(pathOf("folder").c_str(), 0755), 0);
    sync_track *unwritable = track("folder");
    unwritable->keys = {{1, 1.0f, KEY_STEP}};
    // A name with separators is saved under the library's escapes, inside the directory.
    sync_track *separated = track("no/such/directory");
    separated->keys = {{1, 1.0f, KEY_STEP}};
    track("empty");
    sync_track *edited = track("edited");
    edited->keys = {{2, 2.0f, KEY_LINEAR}};

    std::string log;
    log = captureStandardOutput([&] { EXPECT_EQ(sync_save_tracks(device.get()), -1); });
    EXPECT_NE(log.find("Could not save sync track 'folder' to '" + pathOf("folder") + "': Is a directory"),
              std::string::npos)
        << log;
    EXPECT_EQ(readBytes(pathOf("no-2Fsuch-2Fdirectory")).size(), 13u);
    EXPECT_EQ(readBytes(pathOf("kept")), THREE_KEYS);
    EXPECT_EQ(readBytes(pathOf("empty")), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(readBytes(pathOf("edited")),
              (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 0x00, 0x00, 0x00, 0x40, 1}));
}

}  // namespace
