// Text drawn through the glyph atlas, in glyphs per second for a 1,000-character line,
// beside the floor: the same number of textured quads of the same size in one draw
// call, with and without uploading their vertices that frame. Every variant ends with
// glFinish, so rasterising is counted alike.
#include "../support/GlTestFixture.h"
#include "../support/GlTestProgram.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/font/FontAtlas.h"

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb_truetype.h>

#include <cmath>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Characters in the text line, and so floor quads drawn per frame and items counted per iteration.
constexpr int GLYPHS = 1000;
// Side of the square window in pixels, which the orthographic matrix also uses as its extent.
constexpr int WINDOW = 256;
// Pixel height used both for the atlas and for the stb_truetype scale behind the floor's quad
// size.
constexpr float SIZE = 12.0f;

// Built once by scene(); a null atlas means setup stopped early, and every benchmark then skips.
struct Scene {
    std::unique_ptr<GlTestWindow> window;
    std::unique_ptr<GlTestProgram> program;
    std::unique_ptr<FontAtlas> atlas;
    std::string text;
    GLuint white = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    // The text's vertex layout: position, texture coordinate, colour bytes.
    struct Vertex {
        float x, y, u, v;
        uint8_t rgba[4];
    };
    // Six vertices per floor quad, two triangles each, so GLYPHS * 6 in all.
    std::vector<Vertex> quads;
};

Scene &scene() {
    static Scene instance = [] {
        Scene result;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_WARNING;
        result.window = std::make_unique<GlTestWindow>(WINDOW, WINDOW);
        if (!result.window->isOpen()) {
            return result;
        }
        result.program = std::make_unique<GlTestProgram>();
        result.program->use();
        // Maps window pixels to clip space, so every coordinate below is in pixels from the
        // bottom-left corner.
        const glm::mat4 pixels = glm::ortho(0.0f, float(WINDOW), 0.0f, float(WINDOW));
        result.program->setMvp(glm::value_ptr(pixels));
        result.program->setTint(1, 1, 1, 1);
        result.program->setUseTexture(true);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        // The same bytes are shared with the atlas and, further down, read by stb_truetype to size
        // the floor's quads.
        auto bytes = std::make_shared<const std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                                       std::istreambuf_iterator<char>());
        result.atlas = FontAtlas::create(1024, 1024, true);
        // Only a font index of 0 counts as success, since the code below selects font 0.
        if (!result.atlas || result.atlas->addFont("DejaVuSans", bytes) != 0) {
            result.atlas.reset();
            return result;
        }
        const std::string sentence = "Sphinx of black quartz, judge my vow. ";
        // The 38-character sentence is repeated 27 times, 1,026 characters, and then cut back to
        // exactly GLYPHS.
        while (result.text.size() < static_cast<size_t>(GLYPHS)) {
            result.text += sentence;
        }
        result.text.resize(GLYPHS);

        // The floor's quads: as many, as far apart and on average as large as the
        // glyphs' bitmaps (a space has none), crossing the window as the text line does.
        stbtt_fontinfo info;
        stbtt_InitFont(&info, bytes->data(), 0);
        const float scale = stbtt_ScaleForPixelHeight(&info, SIZE);
        float area = 0.0f;
        // Sums each character's bitmap area at this size; a space adds nothing but still counts in
        // the average below.
        for (char c : result.text) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBox(&info, c, scale, scale, &x0, &y0, &x1, &y1);
            area += static_cast<float>((x1 - x0) * (y1 - y0));
        }
        // The side of a square of the mean bitmap area, so all quads together cover as many pixels
        // as the glyphs' bitmaps: a mean of 64 square pixels gives 8.
        const float side = std::sqrt(area / GLYPHS);
        result.atlas->setFont(0);
        result.atlas->setSize(SIZE);
        // The mean pen advance of one character, which spaces the quads as the text spaces its
        // glyphs.
        const float advance = result.atlas->measureText(result.text) / GLYPHS;
        // Centres the whole line, GLYPHS times the advance, on the window, so most of the quads
        // fall outside it as the text does.
        const float start = WINDOW / 2.0f - GLYPHS * advance / 2.0f;
        for (int i = 0; i < GLYPHS; i++) {
            const float x0 = start + static_cast<float>(i) * advance;
            const float x1 = x0 + side;
            const float y0 = WINDOW / 2.0f - side / 2.0f;
            const float y1 = y0 + side;
            const float t = 1.0f;
            // Triangles (x0,y1), (x0,y0), (x1,y1) and (x1,y1), (x0,y0), (x1,y0), with texture v
            // running from 0 at the top to 1 at the bottom and opaque white vertex colour.
            const Scene::Vertex corners[6] = {{x0, y1, 0, 0, {255, 255, 255, 255}}, {x0, y0, 0, t, {255, 255, 255, 255}},
                                                {x1, y1, t, 0, {255, 255, 255, 255}}, {x1, y1, t, 0, {255, 255, 255, 255}},
                                                {x0, y0, 0, t, {255, 255, 255, 255}}, {x1, y0, t, t, {255, 255, 255, 255}}};
            result.quads.insert(result.quads.end(), corners, corners + 6);
        }
        // The floor's texture: opaque, so every covered pixel shows.
        const std::vector<uint8_t> white(16 * 16 * 4, 255);
        glGenTextures(1, &result.white);
        glBindTexture(GL_TEXTURE_2D, result.white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenVertexArrays(1, &result.vertexArray);
        glGenBuffers(1, &result.vertexBuffer);
        glBindVertexArray(result.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, result.vertexBuffer);
        // This first upload is the data that BM_QuadsOneDrawCall draws every frame without
        // uploading it again.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(result.quads.size() * sizeof(Scene::Vertex)),
                     result.quads.data(), GL_STREAM_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(Scene::Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        // Attribute 1 starts after the two position floats.
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void *>(2 * sizeof(float)));
        glEnableVertexAttribArray(3);
        // The four colour bytes are normalised, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void *>(4 * sizeof(float)));
        return result;
    }();
    return instance;
}

// Pixels the last frame covered, to compare the variants' rasterising work.
double coveredPixels() {
    // Only the red channel is tested; no loop clears between frames, but every frame of a variant
    // covers the same pixels, so the count is that of one frame.
    std::vector<uint8_t> pixels(static_cast<size_t>(WINDOW) * WINDOW * 4);
    glReadPixels(0, 0, WINDOW, WINDOW, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    double covered = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        covered += pixels[i] > 0 ? 1 : 0;
    }
    return covered;
}

void finish(benchmark::State &state) {
    glFinish();
    // Each iteration counts GLYPHS items, so the report gives glyphs per second.
    state.SetItemsProcessed(state.iterations() * GLYPHS);
    state.counters["coveredPixels"] = coveredPixels();
    // Cleared after the count, so the next benchmark starts from a black window.
    glClear(GL_COLOR_BUFFER_BIT);
}

void BM_QuadsOneDrawCall(benchmark::State &state) {
    Scene &s = scene();
    if (!s.atlas) {
        state.SkipWithError("no GL window or no DejaVu Sans");
        return;
    }
    // All state is bound once outside the loop, so an iteration is only the draw and the wait.
    glBindVertexArray(s.vertexArray);
    glBindTexture(GL_TEXTURE_2D, s.white);
    for (auto _ : state) {
        glDrawArrays(GL_TRIANGLES, 0, GLYPHS * 6);
        glFinish();
    }
    finish(state);
}

void BM_QuadsUploadedAndDrawnInOneCall(benchmark::State &state) {
    Scene &s = scene();
    if (!s.atlas) {
        state.SkipWithError("no GL window or no DejaVu Sans");
        return;
    }
    glBindVertexArray(s.vertexArray);
    // glBufferData acts on the GL_ARRAY_BUFFER binding, which the vertex array does not record, so
    // the buffer is bound here explicitly.
    glBindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
    glBindTexture(GL_TEXTURE_2D, s.white);
    for (auto _ : state) {
        // Re-specifies the whole buffer every frame, the cost of sending the vertices each time.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.quads.size() * sizeof(Scene::Vertex)), s.quads.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLYPHS * 6);
        glFinish();
    }
    finish(state);
}

void BM_Text1000Characters(benchmark::State &state) {
    Scene &s = scene();
    if (!s.atlas) {
        state.SkipWithError("no GL window or no DejaVu Sans");
        return;
    }
    // Resets the atlas's drawing state before choosing the same font and size that sized the
    // floor.
    s.atlas->clearState();
    s.atlas->setFont(0);
    s.atlas->setSize(SIZE);
    // Centring on the window's middle places the line as the floor's quads are placed.
    s.atlas->setAlign(FONT_ALIGN_CENTER | FONT_ALIGN_MIDDLE);
    for (auto _ : state) {
        s.atlas->drawText(WINDOW / 2.0f, WINDOW / 2.0f, s.text);
        glFinish();
    }
    finish(state);
    // Read after the run, so it shows how many glyphs the atlas holds after all iterations.
    state.counters["cachedGlyphs"] = static_cast<double>(s.atlas->getCachedGlyphCount());
}

// Mesa rasterises on its own threads: wall time is what a frame costs.
BENCHMARK(BM_QuadsOneDrawCall)->UseRealTime();
BENCHMARK(BM_QuadsUploadedAndDrawnInOneCall)->UseRealTime();
BENCHMARK(BM_Text1000Characters)->UseRealTime();

}  // namespace
