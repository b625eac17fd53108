// The engine's glyph atlas: TrueType fonts rasterised by stb_truetype into one
// single-channel atlas texture packed by stb_rect_pack, a glyph cache keyed by code
// point and size, UTF-8 text, alignment, and one vertex buffer drawn with whatever
// shader program is current (position, texture coordinate and colour at 0, 1 and 3,
// and at 2 the normal (0, 0, 1) that every glyph shares).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct stbtt_fontinfo;
struct stbrp_context;
struct stbrp_node;

// What the atlas reports through its error callback.
enum FontAtlasError : int {
    FONT_ATLAS_FULL = 1,
    FONT_ATLAS_SCRATCH_FULL = 2,
    FONT_ATLAS_STATES_OVERFLOW = 3,
    FONT_ATLAS_STATES_UNDERFLOW = 4,
};

// Alignment flags: one horizontal and one vertical.
enum FontAtlasAlign : int {
    FONT_ALIGN_LEFT = 1 << 0,
    FONT_ALIGN_CENTER = 1 << 1,
    FONT_ALIGN_RIGHT = 1 << 2,
    FONT_ALIGN_TOP = 1 << 3,
    FONT_ALIGN_MIDDLE = 1 << 4,
    FONT_ALIGN_BOTTOM = 1 << 5,
    FONT_ALIGN_BASELINE = 1 << 6,
};

// The bytes of a font file; shared so that the atlas renders from them for as long as
// it holds the font, whatever happens to the file's own versions meanwhile.
using FontBytes = std::shared_ptr<const std::vector<unsigned char>>;

class FontAtlas {
public:
    using ErrorCallback = void (*)(void *userData, int error, int value);
    // Nested push() calls allowed before STATES_OVERFLOW.
    static constexpr int MAX_STATES = 20;
    // Glyphs drawn per buffer upload; longer texts are drawn in several batches.
    static constexpr size_t MAX_BATCH_GLYPHS = 16384;

    // A new atlas of width x height texels with its texture and buffers; null when the
    // sizes are unusable or the GL objects cannot be made. With zeroBottomLeft, y grows
    // upwards as in the engine's projections.
    static std::unique_ptr<FontAtlas> create(int width, int height, bool zeroBottomLeft);
    ~FontAtlas();
    FontAtlas(const FontAtlas &) = delete;
    FontAtlas &operator=(const FontAtlas &) = delete;

    void setErrorCallback(ErrorCallback callback, void *userData);
    // The font's number in this atlas, or -1 when the bytes are not a usable TrueType font.
    int addFont(const std::string &name, FontBytes bytes);

    // Drawing state, as a small stack.
    void pushState();
    void popState();
    void clearState();
    void setFont(int font);
    void setSize(float size);
    // Red in the lowest byte, alpha in the highest.
    void setColor(uint32_t rgba);
    void setAlign(int align);

    // Draws UTF-8 text at (x, y) with the current state; returns the pen's x at the end.
    // Invalid UTF-8 draws U+FFFD, and a code point missing from the font draws the
    // font's missing-glyph shape.
    float drawText(float x, float y, const std::string &text);
    // The advance width of the text at the current state.
    float measureText(const std::string &text);

    GLuint getTexture() const { return texture; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    size_t getCachedGlyphCount() const { return glyphs.size(); }
    // Drops every cached glyph and empties the texture's packing.
    void resetAtlas();
    // Once the GL context is gone its objects went with it: the destructor then has
    // nothing to delete.
    void forgetGlObjects() { texture = vertexArray = vertexBuffer = normalBuffer = 0; }

private:
    struct Font;
    struct Glyph {
        // Texels in the atlas (x0, y0 top-left of the bitmap as rasterised).
        int atlasX = 0;
        int atlasY = 0;
        int bitmapWidth = 0;
        int bitmapHeight = 0;
        // Bitmap box relative to the pen on the baseline, y down.
        int offsetX = 0;
        int offsetY = 0;
        int glyphIndex = 0;
        float advance = 0.0f;
        bool placed = false;
    };
    struct State {
        int font = -1;
        float size = 12.0f;
        uint32_t color = 0xffffffffu;
        int align = FONT_ALIGN_LEFT | FONT_ALIGN_BASELINE;
    };
    struct Vertex {
        float x, y, u, v;
        uint8_t rgba[4];
    };

    FontAtlas(int width, int height, bool zeroBottomLeft);
    bool initGl();
    const Glyph *getGlyph(Font &font, uint32_t codePoint, float size);
    bool placeGlyph(Font &font, Glyph &glyph, float scale);
    void addQuad(const Glyph &glyph, float penX, float baseline);
    void flush();
    void uploadDirty();
    void reportError(int error, int value);
    State &state() { return states.back(); }
    float verticalOffset(const Font &font, float size) const;

    int width;
    int height;
    bool zeroBottomLeft;
    GLuint texture = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    // One normal read by every vertex: glyphs lie in the text's xy plane facing +z, as a
    // picture's quad does, so a lit shader has a normal to light them by.
    GLuint normalBuffer = 0;
    std::vector<uint8_t> pixels;
    int dirty[4];
    std::unique_ptr<stbrp_context> packer;
    std::vector<stbrp_node> packNodes;
    std::vector<std::unique_ptr<Font>> fonts;
    std::unordered_map<uint64_t, Glyph> glyphs;
    std::vector<State> states;
    std::vector<Vertex> vertices;
    ErrorCallback errorCallback = nullptr;
    void *errorUserData = nullptr;
};

// Decodes the next code point of UTF-8 text from `position` (advanced past it). A
// malformed, overlong, surrogate or out-of-range sequence gives U+FFFD and moves past
// its leading byte and any continuation bytes that belonged to it.
uint32_t decodeUtf8(const std::string &text, size_t &position);
