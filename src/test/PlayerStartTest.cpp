// The player's start-up as scripts meet it: the engine objects it makes while other
// work of the start runs beside it are all live for the scripts that receive them.
#include "support/PlayerTestSupport.h"

#include "graphics/Texture.h"
#include "script/ScriptObjectRegistry.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// A ".track" file of one step key on row 0: the key count, then the row, the value and
// the interpolation of each key.
void writeOneKeyTrack(const std::string &path, float value) {
    unsigned char bytes[4 + 9] = {};
    const int32_t count = 1;
    std::memcpy(bytes, &count, sizeof(count));
    std::memcpy(bytes + 8, &value, sizeof(value));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes), sizeof(bytes));
}

// The default texture is made while the main thread reads the sync tracks; both kinds
// of object enter the one table of live objects that every script pointer is checked
// against. Each track that start-up read gives its value to the script, and the
// default texture is live.
TEST_F(PlayerTest, TracksReadAtStartAndTheDefaultTextureAreLiveForScripts) {
    const int tracks = 300;
    ASSERT_EQ(mkdir((scratch->path() + "/sync").c_str(), 0755), 0);
    for (int track = 0; track < tracks; track++) {
        writeOneKeyTrack(scratch->path() + "/sync/sync_t" + std::to_string(track) + ".track",
                         static_cast<float>(track + 1));
    }
    startPlayer();

    EXPECT_TRUE(ScriptObjectRegistry::getInstance().isAlive(Texture::getDefault(), ScriptObjectKind::Texture));
    // A refused track reads 0 and logs a warning; every value here is above 0.
    const std::string refused = scriptValue("(function() {\n"
                                            "  var refused = [];\n"
                                            "  for (var i = 0; i < " + std::to_string(tracks) + "; i++) {\n"
                                            "    var track = syncEditorGetTrack('t' + i);\n"
                                            "    if (syncEditorGetTrackCurrentValue(track.ptr) !== i + 1) refused.push(i);\n"
                                            "  }\n"
                                            "  return refused.join(',');\n"
                                            "})()");
    EXPECT_EQ(refused, "");
}

}  // namespace
