// The player's start-up: the engine objects it makes (the sync tracks, the default
// texture) are all live for the scripts that receive them, and the default texture is
// the picture under the compiled-in default's name, the project's own too.
#include "support/PlayerTestSupport.h"

#include "graphics/Texture.h"
#include "graphics/TextureOpenGl.h"
#include "script/ScriptObjectRegistry.h"

#include <imgui.h>
#include <stb_image_write.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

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

// The sync tracks and the default texture enter the one table of live objects that
// every script pointer is checked against, which is the main thread's alone: a texture
// made on another thread beside the tracks' start lost entries of it. Each track that
// start-up read gives its value to the script, and the default texture is live.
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

// The compiled-in default picture is known by its bytes, without decoding; a project's
// own file of that name is decoded as any picture, and its size and colour are the
// default texture's.
TEST_F(PlayerTest, AProjectsOwnDefaultPictureIsTheDefaultTexture) {
    ASSERT_EQ(mkdir((scratch->path() + "/_embedded").c_str(), 0755), 0);
    const int width = 4;
    const int height = 2;
    const std::vector<uint8_t> red = {255, 0, 0, 255};
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; i++) {
        pixels.insert(pixels.end(), red.begin(), red.end());
    }
    ASSERT_TRUE(stbi_write_png((scratch->path() + "/_embedded/defaultWhite.png").c_str(), width, height, 4,
                               pixels.data(), width * 4));
    startPlayer();

    auto *texture = dynamic_cast<TextureOpenGl *>(Texture::getDefault());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(), width);
    EXPECT_EQ(texture->getHeight(), height);
    std::vector<uint8_t> read(pixels.size(), 0);
    glBindTexture(GL_TEXTURE_2D, texture->getId());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    EXPECT_EQ(read, pixels);
}

// Every start makes the GUI context and its exit takes it away, with or without an
// editor window: a second start in one process gets a context of its own and leaves
// none behind.
TEST_F(PlayerTest, AnExitTakesAwayTheGuiContextThatItsStartMade) {
    startPlayer();
    ASSERT_NE(ImGui::GetCurrentContext(), nullptr);
    player().exit();
    started = false;
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);

    startProject();
    ASSERT_NE(ImGui::GetCurrentContext(), nullptr);
    player().processFrame();
    player().exit();
    started = false;
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
}

}  // namespace
