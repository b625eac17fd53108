// ".track" files byte by byte: what is written, what is read back, damaged files that
// must be refused, the file names, and saving that never erases a track's data.
#include "sync/SyncDevice.h"
#include "sync/SyncTrackFileName.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <set>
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

// A track is the file of its name as it stands; only a name that cannot be a file name
// directly in the directory is escaped ("%" and two hexadecimal digits), or, too long
// even so, cut and marked with a hash. Both ways hold for every name: a name reads back
// from its file, and a file reads back as the one name whose file it is, so names that
// look escaped themselves ("x%2Fy") are escaped too rather than share a file.
TEST_F(SyncTrackFileTest, EveryNameHasAFileOfItsOwnThatReadsBackAsThatName) {
    const std::string longest(244, 'x');  // "sync_" + 244 + ".track": 255 bytes
    const std::string tooLong(250, 'y');
    struct Case {
        std::string name;
        std::string part;  // between "sync_" and ".track"; empty: cut with a hash
    };
    const Case cases[] = {
        {"intro", "intro"},
        {"grp:val", "grp:val"},
        {"grp-3Aval", "grp-3Aval"},
        {"dash-2Dname", "dash-2Dname"},
        {"scene-20", "scene-20"},
        {"part-01", "part-01"},
        {"x-2Fy", "x-2Fy"},
        {"a.b", "a.b"},
        {".", "."},
        {"..", ".."},
        {"50%", "50%"},
        {"100%25", "100%25"},  // "%25" stands for "%", which needs no escape
        {"cam/pos", "cam%2Fpos"},
        {"../x", "..%2Fx"},
        {"/abs", "%2Fabs"},
        {"a\\b", "a%5Cb"},
        {"\x01", "%01"},
        {"tab\there", "tab%09here"},
        {"del\x7F", "del%7F"},
        {std::string("nul\0x", 5), "nul%00x"},
        {"x%2Fy", "x%252Fy"},
        {"x%252Fy", "x%25252Fy"},
        {"a/b%", "a%2Fb%25"},
        {longest, longest},
        {tooLong, ""},
        {std::string(243, 'z') + "/", ""},
        {"ends%%0123456789ABCDEF", "ends%25%250123456789ABCDEF"},
    };
    std::set<std::string> parts;
    for (const Case &c : cases) {
        const std::string part = sync_track_file_part(c.name);
        if (c.part.empty()) {
            EXPECT_EQ(part.size(), 244u) << c.name;
            EXPECT_EQ(part.compare(part.size() - 18, 2, "%%"), 0) << part;
        } else {
            EXPECT_EQ(part, c.part) << c.name;
            std::string name;
            ASSERT_TRUE(sync_track_name_of_file_part(part, name)) << part;
            EXPECT_EQ(name, c.name) << part;
        }
        EXPECT_TRUE(parts.insert(part).second) << "two names share '" << part << "'";
        EXPECT_EQ(part.find('/'), std::string::npos) << part;
        EXPECT_EQ(part.find('\0'), std::string::npos) << part;
    }
    // Parts no file of this naming has: read by no name of their own.
    const std::string unnamed[] = {"a\\b", "tab\there", std::string(200, 'y') + "%%0123456789ABCDEF"};
    for (const std::string &part : unnamed) {
        std::string name;
        EXPECT_FALSE(sync_track_name_of_file_part(part, name)) << part;
    }
    // The long name is found by its whole name, and another long name has another file.
    EXPECT_EQ(sync_track_path(device.get(), tooLong), scratch.path() + "/sync_" + sync_track_file_part(tooLong) + ".track");
    EXPECT_NE(sync_track_file_part(tooLong), sync_track_file_part(std::string(249, 'y') + "z"));
    EXPECT_EQ(sync_track_path(device.get(), "cam/pos"), scratch.path() + "/sync_cam%2Fpos.track");
}

TEST_F(SyncTrackFileTest, TheDefaultTransformEscapesEveryOtherByteOfTheWholePath) {
    EXPECT_EQ(sync_track_path_escape("/tmp/sync_cam:z 1.track"), "-2Ftmp-2Fsync_cam-3Az-201.track");
    EXPECT_EQ(sync_track_path_escape(std::string("\xFF\x01", 2)), "-FF-01");
    auto library = sync_create_device("/tmp/sync");
    ASSERT_TRUE(library);
    EXPECT_EQ(sync_track_path(library.get(), "a/b%"), "-2Ftmp-2Fsync_a-2Fb-25.track");
}

TEST_F(SyncTrackFileTest, SavingSkipsTracksAwaitingTheEditorAndGoesOnPastAFailure) {
    writeBytes(pathOf("kept"), THREE_KEYS);
    sync_track *kept = track("kept");
    kept->awaitingEditor = true;
    ASSERT_EQ(mkdir(pathOf("folder").c_str(), 0755), 0);
    sync_track *unwritable = track("folder");
    unwritable->keys = {{1, 1.0f, KEY_STEP}};
    // A name with separators is saved escaped, inside the directory.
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
    EXPECT_EQ(readBytes(pathOf("no%2Fsuch%2Fdirectory")).size(), 13u);
    EXPECT_EQ(readBytes(pathOf("kept")), THREE_KEYS);
    EXPECT_EQ(readBytes(pathOf("empty")), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(readBytes(pathOf("edited")),
              (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 0x00, 0x00, 0x00, 0x40, 1}));
}

}  // namespace
