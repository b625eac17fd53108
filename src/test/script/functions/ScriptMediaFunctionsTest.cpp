// The image, textured-quad, framebuffer and audio functions in the real player's heap
// on real GL: pictures read back from the output, framebuffers drawn into and shown,
// names that resolve to nothing, wrong argument kinds, handles whose resource is gone,
// and quads that outlive a helper script's release.
#include "audio/AudioFileOgg.h"
#include "audio/AudioSdl.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/ImageStb.h"
#include "graphics/TextureOpenGl.h"
#include "graphics/TexturedQuad.h"
#include "script/ScriptDuktape.h"
#include "script/bindings/ScriptBindingState.h"
#include "support/AudioTestSupport.h"
#include "support/PlayerTestSupport.h"
#include "io/FileTestSupport.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace {

const Rgba RED{255, 0, 0, 255};
const Rgba GREEN{0, 255, 0, 255};
const Rgba BLUE{0, 0, 255, 255};
const Rgba WHITE{255, 255, 255, 255};

bool near(const Rgba &a, const Rgba &b) {
    auto close = [](int x, int y) { return x - y < 24 && y - x < 24; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

class ScriptMediaFunctionsTest : public PlayerTest {
protected:
    // An 8 x 8 picture: red lower left, green lower right, blue upper left, white
    // upper right (rows given bottom first, as GL reads them).
    void writePicture(const std::string &name) {
        std::vector<uint8_t> rgb;
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 8; x++) {
                const Rgba &c = y < 4 ? (x < 4 ? RED : GREEN) : (x < 4 ? BLUE : WHITE);
                rgb.insert(rgb.end(), {c.r, c.g, c.b});
            }
        }
        std::unique_ptr<ImageStb> writer(ImageStb::newInstance(scratch->path() + "/" + name));
        ASSERT_TRUE(writer && writer->write(8, 8, 3, rgb.data()));
    }

    void startWithPicture() {
        startPlayer();
        writePicture("pic.png");
        writeTextFile(scratch->path() + "/bad.png", "this is not a PNG");
    }

    static void *pointerOf(const std::string &expression) {
        duk_context *ctx = static_cast<ScriptEngineDuktape *>(ScriptEngineDuktape::getInstance())->getContext();
        void *pointer = nullptr;
        if (duk_peval_string(ctx, expression.c_str()) == 0) {
            pointer = duk_get_pointer(ctx, -1);
        }
        duk_pop(ctx);
        return pointer;
    }

    static std::string logOf(const std::string &expression) {
        return captureStandardOutput([&] { scriptValue(expression); });
    }

    // One frame with `code` as the demo's drawing.
    static void drawFrame(const std::string &code) {
        player().setDrawCallback([code] { scriptValue(code); });
        player().mainScreenDraw();
    }

    static GLuint glNameOf(Texture *texture) {
        const TextureOpenGl *gl = dynamic_cast<const TextureOpenGl *>(texture);
        return gl ? gl->getId() : 0;
    }

    static GLuint imageTextureId(const std::string &name) {
        Image *image = MemoryManager<Image>::getInstance().getResource(name, false);
        return image ? glNameOf(image->getTexture()) : 0;
    }

    static Rgba fboPixel(Fbo *fbo, int x, int y) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<FboOpenGl *>(fbo)->getFramebufferId());
        Rgba pixel = GlTestWindow::readPixel(x, y);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return pixel;
    }
};

TEST_F(ScriptMediaFunctionsTest, AnImageIsATextureObjectThatDrawsAtItsPlace) {
    startWithPicture();
    ASSERT_EQ(scriptValue("var img = imageLoadImage('pic.png'); [typeof img.ptr, img.width, img.height].join()"),
              "pointer,8,8");
    const GLuint id = imageTextureId("pic.png");
    EXPECT_NE(id, 0u);
    EXPECT_EQ(scriptValue("img.id"), std::to_string(id));
    // Each call makes a quad of its own over the same picture.
    EXPECT_EQ(scriptValue("var again = imageLoadImage('pic.png'); [again.ptr !== img.ptr, again.id].join()"),
              "true," + std::to_string(id));

    // The small project's canvas is its 64 x 36 output, one unit a pixel: the picture
    // lies 12..20 across and 14..22 up, the right way round.
    drawFrame("setTexturePosition(img.ptr, 16, 18, 0); drawTexture(img.ptr)");
    EXPECT_TRUE(near(outputPixel(13, 15), RED)) << outputPixel(13, 15);
    EXPECT_TRUE(near(outputPixel(18, 15), GREEN)) << outputPixel(18, 15);
    EXPECT_TRUE(near(outputPixel(13, 20), BLUE)) << outputPixel(13, 20);
    EXPECT_TRUE(near(outputPixel(18, 20), WHITE)) << outputPixel(18, 20);
    EXPECT_TRUE(near(outputPixel(40, 18), Rgba{0, 0, 0, 255})) << outputPixel(40, 18);

    // Scaled to the whole canvas and tinted red (0..255 per component): the red quarter
    // stays red, the green one goes black.
    drawFrame("setTextureSizeToScreenSize(img.ptr); setTexturePosition(img.ptr, 32, 18, 0);"
              "setTextureColor(img.ptr, 255, 0, 0, 255); drawTexture(img.ptr)");
    TexturedQuad *quad = static_cast<TexturedQuad *>(pointerOf("img.ptr"));
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->getWidth(), 64.0);
    EXPECT_EQ(quad->getHeight(), 36.0);
    EXPECT_EQ(quad->getColor().r, 1.0);
    EXPECT_EQ(quad->getColor().g, 0.0);
    EXPECT_TRUE(near(outputPixel(60, 2), Rgba{0, 0, 0, 255})) << outputPixel(60, 2);
    EXPECT_TRUE(near(outputPixel(2, 2), RED)) << outputPixel(2, 2);

    // Another quad's texture on a further unit, and the 3D mode of the quad.
    scriptValue("setTextureUnitTexture(img.ptr, 1, again.ptr); setTexturePerspective3d(img.ptr, 1)");
    EXPECT_EQ(glNameOf(quad->getTexture(1)), id);
    EXPECT_FALSE(quad->isPerspective2d());
    scriptValue("setTexturePerspective3d(img.ptr, true)");
    EXPECT_TRUE(quad->isPerspective2d());
    EXPECT_FALSE(GraphicsOpenGl::getInstance().handleErrors());
}

TEST_F(ScriptMediaFunctionsTest, AFramebufferDrawnIntoIsShownThroughItsQuad) {
    startWithPicture();
    ASSERT_EQ(scriptValue("var img = imageLoadImage('pic.png'); var glow = fboInit('glow');"
                          "[typeof glow.ptr, typeof glow.color.ptr, glow.color.width, glow.color.height,"
                          " fboGetWidth(glow.ptr), fboGetHeight(glow.ptr), fboGenerateFramebuffer(glow.ptr)].join()"),
              "pointer,pointer,64,36,64,36,1");
    Fbo *glow = MemoryManager<Fbo>::getInstance().getResource("glow", false);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(pointerOf("glow.ptr"), glow);
    EXPECT_EQ(scriptValue("glow.color.id"), std::to_string(glNameOf(glow->getColorTexture())));

    // The picture goes only into the framebuffer; the output sees it through the quad.
    drawFrame("fboBind(glow.ptr); fboUpdateViewport(); setTexturePosition(img.ptr, 16, 18, 0);"
              "drawTexture(img.ptr); fboUnbind(glow.ptr); drawTexture(glow.color.ptr)");
    EXPECT_EQ(FboOpenGl::getBindStackSize(), 0u);
    EXPECT_TRUE(near(fboPixel(glow, 13, 15), RED)) << fboPixel(glow, 13, 15);
    EXPECT_TRUE(near(outputPixel(13, 15), RED)) << outputPixel(13, 15);
    EXPECT_TRUE(near(outputPixel(18, 20), WHITE)) << outputPixel(18, 20);

    // fboUpdateViewport clears what is bound now: the framebuffer, not the output.
    drawFrame("fboBind(glow.ptr); fboUpdateViewport(); fboUnbind(glow.ptr);"
              "setTexturePosition(img.ptr, 16, 18, 0); drawTexture(img.ptr)");
    EXPECT_TRUE(near(fboPixel(glow, 13, 15), Rgba{0, 0, 0, 255})) << fboPixel(glow, 13, 15);
    EXPECT_TRUE(near(outputPixel(13, 15), RED)) << outputPixel(13, 15);

    // Its textures bound for sampling, on their units, and taken off again.
    GLint bound = 0;
    scriptValue("fboBindTextures(glow.ptr)");
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), glNameOf(glow->getColorTexture()));
    scriptValue("fboUnbindTextures(glow.ptr)");
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_NE(static_cast<GLuint>(bound), glNameOf(glow->getColorTexture()));

    // A framebuffer never generated is generated when asked; none gives 0.
    Fbo *raw = MemoryManager<Fbo>::getInstance().getResource("raw", false);
    ASSERT_NE(raw, nullptr);
    ASSERT_EQ(raw->getColorTexture(), nullptr);
    duk_context *ctx = static_cast<ScriptEngineDuktape *>(ScriptEngineDuktape::getInstance())->getContext();
    duk_push_pointer(ctx, raw);
    duk_put_global_string(ctx, "raw");
    EXPECT_EQ(scriptValue("fboGenerateFramebuffer(raw)"), "1");
    EXPECT_NE(raw->getColorTexture(), nullptr);
    EXPECT_EQ(scriptValue("fboGenerateFramebuffer()"), "0");

    // Without any argument these two only warn.
    EXPECT_NE(logOf("fboBind()").find("CAN'T UNBIND FBO"), std::string::npos);
    EXPECT_NE(logOf("fboBindTextures()").find("CAN'T UNBIND FBO TEXTURES"), std::string::npos);
    EXPECT_EQ(FboOpenGl::getBindStackSize(), 0u);
    EXPECT_FALSE(GraphicsOpenGl::getInstance().handleErrors());
}

TEST_F(ScriptMediaFunctionsTest, ImageNamesResolveToFramebufferTexturesInOrder) {
    startWithPicture();
    // The depth texture of a framebuffer no fboInit has made yet makes it, with both
    // of its textures.
    EXPECT_EQ(scriptValue("var depth = imageLoadImage('shade.depth.fbo'); typeof depth.ptr"), "pointer");
    Fbo *shade = MemoryManager<Fbo>::getInstance().getResource("shade", false);
    ASSERT_NE(shade, nullptr);
    ASSERT_NE(shade->getColorTexture(), nullptr);
    ASSERT_NE(shade->getDepthTexture(), nullptr);
    EXPECT_EQ(scriptValue("depth.id"), std::to_string(glNameOf(shade->getDepthTexture())));
    const std::string color = std::to_string(glNameOf(shade->getColorTexture()));
    EXPECT_EQ(scriptValue("imageLoadImage('shade.fbo').id"), color);
    EXPECT_EQ(scriptValue("imageLoadImage('shade.color.fbo').id"), color);
    EXPECT_EQ(pointerOf("fboInit('shade').ptr"), shade);
    EXPECT_EQ(static_cast<TexturedQuad *>(pointerOf("depth.ptr"))->getSource(), shade);
}

TEST_F(ScriptMediaFunctionsTest, NamesThatGiveNoPictureLogAndGiveAnEmptyObject) {
    startWithPicture();
    const struct {
        const char *call;
        std::vector<const char *> entries;
    } cases[] = {
        {"imageLoadImage('missing.png')",
         {"Funky situation: image NULL. filename:'missing.png'", "Error in initializing image 'missing.png'"}},
        {"imageLoadImage('bad.png')", {"bad.png", "Invalid Image state", "Error in initializing image 'bad.png'"}},
        {"imageLoadImage('glow.bogus.fbo')",
         {"Unknown framebuffer texture name", "Couldn't find FBO! 'glow.bogus.fbo'",
          "Error in initializing image 'glow.bogus.fbo'"}},
        {"imageLoadImage('.fbo')", {"Couldn't find FBO! '.fbo'", "Error in initializing image '.fbo'"}},
        {"imageLoadImage('fft0')",
         {"FFT texture not initialized! filename:'fft0'", "Funky situation: image NULL. filename:'fft0'",
          "Error in initializing image 'fft0'"}},
        {"imageLoadImage(42)", {"duk_imageLoadImage", "where a name is expected"}},
        {"fboInit(null)", {"duk_fboInit", "where a name is expected"}},
    };
    const size_t quads = ScriptBindingState::getInstance().scriptTextures.size();
    for (const auto &c : cases) {
        std::string log;
        std::string result;
        log = captureStandardOutput([&] { result = scriptValue(std::string("JSON.stringify(") + c.call + ")"); });
        EXPECT_EQ(result, "{}") << c.call;
        for (const char *entry : c.entries) {
            EXPECT_NE(log.find(entry), std::string::npos) << c.call << " lacks " << entry << "\n" << log;
        }
    }
    EXPECT_EQ(ScriptBindingState::getInstance().scriptTextures.size(), quads);
    EXPECT_EQ(MemoryManager<Fbo>::getInstance().getResource("glow", false)->getColorTexture(), nullptr);
}

// Every function with a wrong kind of value where its handle, name or number goes:
// each logs in its own name, returns its none result and changes nothing.
TEST_F(ScriptMediaFunctionsTest, WrongArgumentKindsAreLoggedAndChangeNothing) {
    startWithPicture();
    scriptValue("var img = imageLoadImage('pic.png'); var glow = fboInit('glow');");
    TexturedQuad *quad = static_cast<TexturedQuad *>(pointerOf("img.ptr"));
    ASSERT_NE(quad, nullptr);
    const struct {
        const char *function;
        const char *call;
        const char *result;
    } cases[] = {
        {"audioLoad", "audioLoad(42)", "undefined"},
        {"audioPlay", "audioPlay({})", "undefined"},
        {"audioSetDuration", "audioSetDuration('music.ogg', '5')", "undefined"},
        {"imageLoadImage", "JSON.stringify(imageLoadImage(['pic.png']))", "{}"},
        {"setTextureSizeToScreenSize", "setTextureSizeToScreenSize('img')", "undefined"},
        {"setTextureCenterAlignment", "setTextureCenterAlignment(img, 1)", "undefined"},
        {"setTexturePerspective3d", "setTexturePerspective3d(1, 1)", "undefined"},
        {"setTextureRotation", "setTextureRotation(img.ptr, 'a', 0, 0)", "undefined"},
        {"setTextureUnitTexture", "setTextureUnitTexture(img.ptr, 1, glow)", "undefined"},
        {"setTextureScale", "setTextureScale(img.ptr, 2, 2)", "undefined"},
        {"setTexturePosition", "setTexturePosition(img.ptr, 1, true, 3)", "undefined"},
        {"setTextureColor", "setTextureColor(img.ptr, 0, 0, 0, '255')", "undefined"},
        {"drawTexture", "drawTexture(img)", "undefined"},
        {"fboInit", "JSON.stringify(fboInit({}))", "{}"},
        {"fboBind", "fboBind('glow')", "undefined"},
        {"fboUnbind", "fboUnbind(glow)", "undefined"},
        {"fboGenerateFramebuffer", "fboGenerateFramebuffer(glow)", "0"},
        {"fboGetWidth", "fboGetWidth(true)", "0"},
        {"fboGetHeight", "fboGetHeight(36)", "0"},
        {"fboBindTextures", "fboBindTextures([glow.ptr])", "undefined"},
        {"fboUnbindTextures", "fboUnbindTextures(2.5)", "undefined"},
    };
    for (const auto &c : cases) {
        std::string result;
        const std::string log = captureStandardOutput([&] { result = scriptValue(c.call); });
        EXPECT_EQ(result, c.result) << c.call;
        EXPECT_NE(log.find(std::string("duk_") + c.function), std::string::npos) << c.call << "\n" << log;
        EXPECT_NE(log.find("ERROR"), std::string::npos) << c.call << "\n" << log;
    }
    EXPECT_EQ(quad->getWidth(), 8.0);
    EXPECT_EQ(quad->getPosition().x, 32.0);
    EXPECT_EQ(quad->getScale().x, 1.0);
    EXPECT_EQ(quad->getRotation().x, 0.0);
    EXPECT_EQ(quad->getColor().r, 1.0);
    EXPECT_EQ(quad->getTexture(1), nullptr);
    EXPECT_TRUE(quad->isPerspective2d());
    EXPECT_EQ(FboOpenGl::getBindStackSize(), 0u);
    EXPECT_EQ(AudioSdl::getInstance().getAudioFile(), nullptr);
}

TEST_F(ScriptMediaFunctionsTest, HandlesWhoseResourceIsGoneAreRefused) {
    startWithPicture();
    scriptValue("var img = imageLoadImage('pic.png'); var gone = fboInit('gone');");
    ASSERT_TRUE(MemoryManager<Fbo>::getInstance().removeResource("gone"));
    ASSERT_TRUE(MemoryManager<Image>::getInstance().removeResource("pic.png"));

    const struct {
        const char *call;
        const char *entry;
    } cases[] = {
        {"fboBind(gone.ptr)", "not a live framebuffer"},
        {"fboGetWidth(gone.ptr)", "not a live framebuffer"},
        {"fboBindTextures(gone.ptr)", "not a live framebuffer"},
        {"drawTexture(gone.color.ptr)", "shows a texture that no longer exists"},
        {"drawTexture(img.ptr)", "shows a texture that no longer exists"},
        {"setTextureUnitTexture(gone.color.ptr, 1, img.ptr)", "shows a texture that no longer exists"},
    };
    for (const auto &c : cases) {
        const std::string log = captureStandardOutput([&] { drawFrame(c.call); });
        EXPECT_NE(log.find(c.entry), std::string::npos) << c.call << "\n" << log;
    }
    EXPECT_EQ(FboOpenGl::getBindStackSize(), 0u);
    EXPECT_FALSE(GraphicsOpenGl::getInstance().handleErrors());
}

// A helper evaluated by another script and then freed takes only its own quads: the
// main script's, and the helper's that the main script uses, stay and still draw.
TEST_F(ScriptMediaFunctionsTest, QuadsOutliveTheReleaseOfTheHelperThatMadeThem) {
    startWithPicture();
    writeTextFile(scratch->path() + "/helper.js",
                  "var helperShared = imageLoadImage('pic.png'); var helperOwn = imageLoadImage('pic.png');");
    writeTextFile(scratch->path() + "/main.js",
                  "var mine = imageLoadImage('pic.png'); evalFile('helper.js');"
                  "var kept = helperShared; setTexturePosition(kept.ptr, 16, 18, 0);");
    Script *main = MemoryManager<Script>::getInstance().getResource("main.js", false);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->load(false));
    Script *helper = MemoryManager<Script>::getInstance().getResource("helper.js", false);
    ASSERT_NE(helper, nullptr);
    ScriptTextureSet &quads = ScriptBindingState::getInstance().scriptTextures;
    const auto mine = static_cast<TexturedQuad *>(pointerOf("mine.ptr"));
    const auto shared = static_cast<TexturedQuad *>(pointerOf("kept.ptr"));
    const auto own = static_cast<TexturedQuad *>(pointerOf("helperOwn.ptr"));
    ASSERT_TRUE(quads.contains(mine) && quads.contains(shared) && quads.contains(own));

    // Freeing the helper takes only the quad no other script uses.
    helper->free();
    EXPECT_TRUE(quads.contains(mine));
    EXPECT_TRUE(quads.contains(shared));
    EXPECT_FALSE(quads.contains(own));
    // A quad nobody holds any more is refused, not followed.
    std::string log = captureStandardOutput([] { scriptValue("drawTexture(helperOwn.ptr)"); });
    EXPECT_NE(log.find("not a live textured quad"), std::string::npos) << log;

    // Loaded again, the helper makes new quads; the main script still draws the one it
    // took from the helper before.
    ASSERT_TRUE(helper->load(false));
    EXPECT_NE(pointerOf("helperShared.ptr"), shared);
    player().setDrawCallback([main] { main->evalCode("drawTexture(kept.ptr)"); });
    player().mainScreenDraw();
    EXPECT_TRUE(near(outputPixel(13, 15), RED)) << outputPixel(13, 15);

    // Freeing the main script lets go of the rest of what it held.
    player().setDrawCallback([] {});
    MemoryManager<Script>::getInstance().removeResource(main->getName());
    EXPECT_FALSE(quads.contains(mine));
    EXPECT_FALSE(quads.contains(shared));
}

TEST_F(ScriptMediaFunctionsTest, MusicStartsAndStopsFromAScript) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The audio output starts with the player when the demo names a song; no frame
    // runs here, so the song does not start by itself.
    makeOgg(scratch->path() + "/music.ogg", 44100, 2, "2 sine 440");
    TinyProject project;
    project.settings["song"] = "music.ogg";
    startPlayer(project);
    EXPECT_EQ(scriptValue("audioLoad('music.ogg'); audioSetDuration('music.ogg', 1.5)"), "undefined");
    AudioFile *music = MemoryManager<AudioFile>::getInstance().getResource("music.ogg", false);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->getDuration(), 1.5);
    EXPECT_EQ(AudioSdl::getInstance().getAudioFile(), nullptr);

    scriptValue("audioPlay('music.ogg')");
    ASSERT_NE(AudioSdl::getInstance().getAudioFile(), nullptr);
    EXPECT_EQ(AudioSdl::getInstance().getAudioFile()->getFilePath(), music->getFilePath());
    scriptValue("audioStop()");
    EXPECT_EQ(AudioSdl::getInstance().getAudioFile(), nullptr);
}

// A sound a script names is held to the song's rules: one that is missing, or is no
// ".ogg" file, ends the program, and the reason follows the message.
TEST_F(ScriptMediaFunctionsTest, ASoundThatIsMissingOrNotOggEndsTheProgramWithTheReason) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    makeOgg(scratch->path() + "/music.ogg", 44100, 2, "1 sine 440");
    std::filesystem::copy_file(scratch->path() + "/music.ogg", scratch->path() + "/beep.oga");
    startPlayer();
    const char *const notOgg = "FATAL:.File not found: 'beep.oga' \\(the file exists, but only .ogg files are played\\)";
    const std::pair<const char *, const char *> cases[] = {
        {"audioLoad('missing.ogg')", "FATAL:.File not found: 'missing.ogg'"},
        {"audioPlay('missing.ogg')", "FATAL:.File not found: 'missing.ogg'"},
        {"audioLoad('beep.oga')", notOgg},
        {"audioPlay('beep.oga')", notOgg},
    };
    for (const auto &[call, message] : cases) {
        EXPECT_EXIT((logToStandardError(), scriptValue(call)), ::testing::ExitedWithCode(1), message) << call;
    }
    // The same calls of a sound that is there go on.
    EXPECT_EQ(scriptValue("audioLoad('music.ogg'); audioPlay('music.ogg')"), "undefined");
    ASSERT_NE(AudioSdl::getInstance().getAudioFile(), nullptr);
}

}  // namespace
