// Glyph atlas on stb_truetype (rasterising) and stb_rect_pack (placing glyphs in the
// texture). Glyph bitmaps are kept in a CPU copy of the atlas and the changed rectangle
// is uploaded once before each draw; every glyph of a text goes into one vertex buffer.
#include "graphics/font/FontAtlas.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

struct FontAtlas::Font {
    std::string name;
    FontBytes bytes;
    stbtt_fontinfo info{};
    // Ascent and descent (negative) for a size of one pixel of line height.
    float ascender = 0.0f;
    float descender = 0.0f;
};

namespace {

// What decodeUtf8 returns for any byte sequence that is not a valid UTF-8 code point.
constexpr uint32_t REPLACEMENT_CHARACTER = 0xFFFD;
// Empty texels around each glyph, so that filtering never reaches a neighbour.
constexpr int GLYPH_PADDING = 1;
// Sizes are cached in tenths of a pixel.
constexpr float SIZE_STEPS = 10.0f;
constexpr float MAX_SIZE = 4096.0f;

// The key packs the font index into the top 16 bits, the size in tenths into the next 16 and the
// code point into the low 32. Fonts are kept below SHRT_MAX by addFont, sizes at most 40960 tenths
// by MAX_SIZE, and code points at most 0x10FFFF, so each field fits in its bits without clashing.
uint64_t glyphKey(int font, uint32_t codePoint, int sizeSteps) {
    return (static_cast<uint64_t>(static_cast<uint16_t>(font)) << 48) |
           (static_cast<uint64_t>(static_cast<uint16_t>(sizeSteps)) << 32) | codePoint;
}

// Continuation bytes have the form 10xxxxxx.
bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

// The position must be inside the text; it is advanced past every byte consumed. Worked example:
// E2 82 AC is a three-byte lead carrying 0x2, then (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) |
// 0x2C = 0x20AC. That is at least 0x800, so it is returned.
uint32_t decodeUtf8(const std::string &text, size_t &position) {
    const auto lead = static_cast<unsigned char>(text[position++]);
    if (lead < 0x80) {
        return lead;
    }
    int length = 0;
    uint32_t codePoint = 0;
    uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 1;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        // A stray continuation byte or a lead byte no code point uses.
        return REPLACEMENT_CHARACTER;
    }
    for (int i = 0; i < length; i++) {
        // A sequence cut short: the byte that broke it starts the next code point.
        if (position >= text.size() || !isContinuation(static_cast<unsigned char>(text[position]))) {
            return REPLACEMENT_CHARACTER;
        }
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[position++]) & 0x3F);
    }
    // Overlong forms are refused here, such as C0 80, which builds 0 (below the two-byte minimum
    // of 0x80), along with values past 0x10FFFF and UTF-16 surrogates.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return REPLACEMENT_CHARACTER;
    }
    return codePoint;
}

// Sizes from 1 to 16384 on each side are accepted. An atlas whose GL objects cannot be made, or
// which runs out of memory, is destroyed and none is returned.
std::unique_ptr<FontAtlas> FontAtlas::create(int width, int height, bool zeroBottomLeft) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return nullptr;
    }
    std::unique_ptr<FontAtlas> atlas(new FontAtlas(width, height, zeroBottomLeft));
    if (!atlas->initGl()) {
        return nullptr;
    }
    return atlas;
}

// The CPU copy holds one byte of coverage per texel. The packer gets one node per column of width.
FontAtlas::FontAtlas(int width, int height, bool zeroBottomLeft)
    : width(width), height(height), zeroBottomLeft(zeroBottomLeft),
      pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0), packer(std::make_unique<stbrp_context>()),
      packNodes(static_cast<size_t>(width)) {
    stbrp_init_target(packer.get(), width, height, packNodes.data(), width);
    // The dirty rectangle (min x, min y, max x, max y) starts inverted, as an empty rectangle that
    // min and max can only grow.
    dirty[0] = width;
    dirty[1] = height;
    dirty[2] = 0;
    dirty[3] = 0;
    // One state is always on the stack; popState never removes the last one.
    states.emplace_back();
}

FontAtlas::~FontAtlas() {
    // Deleting names that are 0 is a no-op, so a half-made atlas is cleaned the same way.
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &normalBuffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteTextures(1, &texture);
}

// Every binding it changes is read first and put back afterwards, so making an atlas leaves the
// caller's texture, vertex array and buffer as they were.
bool FontAtlas::initGl() {
    GLint previousTexture = 0;
    GLint previousVertexArray = 0;
    GLint previousBuffer = 0;
    GLint previousAlignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);

    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // An alignment of 1 suits rows of one byte per texel. Any width then works, and the caller's
    // alignment is restored right after.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Coverage in alpha on white: any shader that multiplies its colour by texture0 tints it.
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);

    // The vertex array records position at location 0, atlas coordinates at 1 and the colour as
    // normalised bytes at 3, all read from one interleaved buffer of Vertex.
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void *>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void *>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void *>(offsetof(Vertex, rgba)));
    // A divisor of 1 reads element 0 for every vertex of a draw that is not instanced:
    // the same normal for all glyphs, at no cost per vertex.
    const float normal[3] = {0.0f, 0.0f, 1.0f};
    glGenBuffers(1, &normalBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(normal), normal, GL_STATIC_DRAW);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glVertexAttribDivisor(2, 1);

    glBindVertexArray(static_cast<GLuint>(previousVertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    // Out of memory for a large atlas shows here, not at the first draw.
    return texture != 0 && vertexArray != 0 && vertexBuffer != 0 && normalBuffer != 0 &&
           glGetError() != GL_OUT_OF_MEMORY;
}

void FontAtlas::setErrorCallback(ErrorCallback callback, void *userData) {
    errorCallback = callback;
    errorUserData = userData;
}

void FontAtlas::reportError(int error, int value) {
    if (errorCallback) {
        errorCallback(errorUserData, error, value);
    }
}

// The atlas keeps the font's bytes for as long as the font exists, since stb_truetype reads them
// at every lookup. The result is the new font's index, or -1 for empty, too many, malformed or
// unusable fonts.
int FontAtlas::addFont(const std::string &name, FontBytes bytes) {
    if (!bytes || bytes->empty() || fonts.size() >= static_cast<size_t>(SHRT_MAX)) {
        return -1;
    }
    auto font = std::make_unique<Font>();
    font->name = name;
    font->bytes = std::move(bytes);
    const unsigned char *data = font->bytes->data();
    const int size = static_cast<int>(std::min<size_t>(font->bytes->size(), INT_MAX));
    // stb_truetype trusts its input: check that the tables it reads lie inside the file
    // before handing it over (a truncated file would be read past its end otherwise).
    if (size < 12 || stbtt_GetFontOffsetForIndex(data, 0) != 0) {
        return -1;
    }
    // The table count is big-endian at bytes 4 and 5 of the header, and each table record is 16
    // bytes long.
    const int tableCount = (data[4] << 8) | data[5];
    if (12 + tableCount * 16 > size) {
        return -1;
    }
    for (int i = 0; i < tableCount; i++) {
        const unsigned char *record = data + 12 + i * 16;
        // Each record holds a big-endian 32-bit offset at bytes 8 to 11 and a length at 12 to 15.
        // They are summed in 64 bits, so a table running past the file's end cannot wrap around
        // and pass.
        const uint64_t offset = (static_cast<uint64_t>(record[8]) << 24) | (record[9] << 16) | (record[10] << 8) |
                                record[11];
        const uint64_t length = (static_cast<uint64_t>(record[12]) << 24) | (record[13] << 16) |
                                (record[14] << 8) | record[15];
        if (offset + length > static_cast<uint64_t>(size)) {
            return -1;
        }
    }
    if (!stbtt_InitFont(&font->info, data, 0)) {
        return -1;
    }
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &lineGap);
    const int lineHeight = ascent - descent;
    if (lineHeight <= 0) {
        return -1;
    }
    // Metrics are divided by the line height. For example, ascent 800 and descent -200 give 1000,
    // so ascender 0.8 and descender -0.2; drawing multiplies them by the pixel size.
    font->ascender = static_cast<float>(ascent) / static_cast<float>(lineHeight);
    font->descender = static_cast<float>(descent) / static_cast<float>(lineHeight);
    fonts.push_back(std::move(font));
    return static_cast<int>(fonts.size()) - 1;
}

// At MAX_STATES the push is refused and reported, and later setters change the current top state.
void FontAtlas::pushState() {
    if (states.size() >= static_cast<size_t>(MAX_STATES)) {
        reportError(FONT_ATLAS_STATES_OVERFLOW, 0);
        return;
    }
    states.push_back(states.back());
}

void FontAtlas::popState() {
    if (states.size() <= 1) {
        reportError(FONT_ATLAS_STATES_UNDERFLOW, 0);
        return;
    }
    states.pop_back();
}

// Only the top state is reset to defaults; the states below it are kept.
void FontAtlas::clearState() {
    state() = State();
}

void FontAtlas::setFont(int font) {
    state().font = font;
}

void FontAtlas::setSize(float size) {
    state().size = size;
}

void FontAtlas::setColor(uint32_t rgba) {
    state().color = rgba;
}

void FontAtlas::setAlign(int align) {
    state().align = align;
}

// The glyph cache is emptied along with the texels, because every cached position would otherwise
// point at cleared space.
void FontAtlas::resetAtlas() {
    glyphs.clear();
    stbrp_init_target(packer.get(), width, height, packNodes.data(), width);
    std::fill(pixels.begin(), pixels.end(), 0);
    // The whole texture is cleared at the next upload, so no old glyph shows through
    // the padding of a new one.
    dirty[0] = 0;
    dirty[1] = 0;
    dirty[2] = width;
    dirty[3] = height;
}

// Glyphs with no texels, such as a space, count as placed without using atlas space. False means
// the packer found no room, and then nothing in the atlas has changed.
bool FontAtlas::placeGlyph(Font &font, Glyph &glyph, float scale) {
    if (glyph.bitmapWidth == 0 || glyph.bitmapHeight == 0) {
        glyph.placed = true;
        return true;
    }
    stbrp_rect rect{};
    // The padding is packed with the glyph but left empty, and the glyph's bitmap is written
    // inside it.
    rect.w = glyph.bitmapWidth + 2 * GLYPH_PADDING;
    rect.h = glyph.bitmapHeight + 2 * GLYPH_PADDING;
    if (rect.w > width || rect.h > height) {
        return false;
    }
    stbrp_pack_rects(packer.get(), &rect, 1);
    if (!rect.was_packed) {
        return false;
    }
    glyph.atlasX = rect.x + GLYPH_PADDING;
    glyph.atlasY = rect.y + GLYPH_PADDING;
    // The bitmap is drawn straight into the CPU copy, using the atlas width as the row stride. It
    // reaches the texture at the next upload.
    stbtt_MakeGlyphBitmap(&font.info, &pixels[static_cast<size_t>(glyph.atlasY) * width + glyph.atlasX],
                          glyph.bitmapWidth, glyph.bitmapHeight, width, scale, scale, glyph.glyphIndex);
    // The dirty rectangle grows to cover the padded rectangle, so the padding is uploaded as well.
    dirty[0] = std::min(dirty[0], rect.x);
    dirty[1] = std::min(dirty[1], rect.y);
    dirty[2] = std::max(dirty[2], rect.x + rect.w);
    dirty[3] = std::max(dirty[3], rect.y + rect.h);
    glyph.placed = true;
    return true;
}

const FontAtlas::Glyph *FontAtlas::getGlyph(Font &font, uint32_t codePoint, float size) {
    // The size is rounded to tenths before anything else, and the rasterising scale is taken from
    // the rounded size. For example, 12.34 gives 123 steps and glyphs of 12.3 pixels, so every
    // request sharing a key gets the same bitmap.
    const int sizeSteps = static_cast<int>(std::lround(size * SIZE_STEPS));
    const uint64_t key = glyphKey(state().font, codePoint, sizeSteps);
    auto found = glyphs.find(key);
    if (found != glyphs.end()) {
        return &found->second;
    }
    const float cachedSize = static_cast<float>(sizeSteps) / SIZE_STEPS;
    const float scale = stbtt_ScaleForPixelHeight(&font.info, cachedSize);
    Glyph glyph;
    // 0 is the font's own missing-glyph shape.
    glyph.glyphIndex = stbtt_FindGlyphIndex(&font.info, static_cast<int>(codePoint));
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&font.info, glyph.glyphIndex, &advance, &bearing);
    glyph.advance = static_cast<float>(advance) * scale;
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    stbtt_GetGlyphBitmapBox(&font.info, glyph.glyphIndex, scale, scale, &x0, &y0, &x1, &y1);
    glyph.offsetX = x0;
    glyph.offsetY = y0;
    glyph.bitmapWidth = x1 - x0;
    glyph.bitmapHeight = y1 - y0;
    const bool fitsAtAll = glyph.bitmapWidth + 2 * GLYPH_PADDING <= width &&
                           glyph.bitmapHeight + 2 * GLYPH_PADDING <= height;
    if (!fitsAtAll) {
        // Larger than the whole atlas: skipped, and the glyphs in it stay.
        reportError(FONT_ATLAS_FULL, 0);
        glyph.bitmapWidth = 0;
        glyph.bitmapHeight = 0;
    } else if (!placeGlyph(font, glyph, scale)) {
        // Full: what is queued is drawn from the atlas as it is, then the atlas starts
        // empty.
        reportError(FONT_ATLAS_FULL, 0);
        // Quads already queued hold coordinates in the old atlas, so they must be drawn before it
        // is cleared. The glyph is then placed again in the empty atlas.
        flush();
        resetAtlas();
        placeGlyph(font, glyph, scale);
    }
    // The new entry is added after any reset, so it lands in the fresh cache.
    return &glyphs.emplace(key, glyph).first->second;
}

// The pen position and baseline are in the caller's units. Glyphs without texels add nothing, but
// drawText still advances the pen past them.
void FontAtlas::addQuad(const Glyph &glyph, float penX, float baseline) {
    if (glyph.bitmapWidth == 0 || glyph.bitmapHeight == 0) {
        return;
    }
    const float x0 = penX + static_cast<float>(glyph.offsetX);
    const float x1 = x0 + static_cast<float>(glyph.bitmapWidth);
    // Bitmap rows run downwards from the glyph's top.
    float top = baseline - static_cast<float>(glyph.offsetY);
    float bottom = top - static_cast<float>(glyph.bitmapHeight);
    // With y growing downward, the bitmap's top is its offset below the baseline. Worked example:
    // baseline 100, offsetY -10 and height 12 give top 90 and bottom 102, while with
    // zeroBottomLeft they give 110 and 98.
    if (!zeroBottomLeft) {
        top = baseline + static_cast<float>(glyph.offsetY);
        bottom = top + static_cast<float>(glyph.bitmapHeight);
    }
    const float u0 = static_cast<float>(glyph.atlasX) / static_cast<float>(width);
    const float u1 = static_cast<float>(glyph.atlasX + glyph.bitmapWidth) / static_cast<float>(width);
    const float v0 = static_cast<float>(glyph.atlasY) / static_cast<float>(height);
    const float v1 = static_cast<float>(glyph.atlasY + glyph.bitmapHeight) / static_cast<float>(height);
    const uint32_t color = state().color;
    // The colour's lowest byte is red and its highest is alpha.
    const uint8_t rgba[4] = {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                             static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 24)};
    const Vertex corners[4] = {{x0, top, u0, v0, {}}, {x0, bottom, u0, v1, {}}, {x1, top, u1, v0, {}},
                               {x1, bottom, u1, v1, {}}};
    // Two triangles, 0-1-2 and 2-1-3, cover the quad, so each glyph adds six vertices.
    for (int index : {0, 1, 2, 2, 1, 3}) {
        Vertex vertex = corners[index];
        std::copy(rgba, rgba + 4, vertex.rgba);
        vertices.push_back(vertex);
    }
    // A long text is drawn in batches, so the queue never exceeds MAX_BATCH_GLYPHS glyphs.
    if (vertices.size() >= MAX_BATCH_GLYPHS * 6) {
        flush();
    }
}

// The result moves y so that it names the top, middle or bottom of the line instead of the
// baseline, with TOP checked before MIDDLE and BOTTOM. Worked example: size 20, ascender 0.8, y
// growing downward, TOP gives +16, putting the baseline 16 below y.
float FontAtlas::verticalOffset(const Font &font, float size) const {
    const int align = states.back().align;
    const float direction = zeroBottomLeft ? -1.0f : 1.0f;
    if (align & FONT_ALIGN_TOP) {
        return direction * font.ascender * size;
    }
    if (align & FONT_ALIGN_MIDDLE) {
        return direction * (font.ascender + font.descender) / 2.0f * size;
    }
    if (align & FONT_ALIGN_BOTTOM) {
        return direction * font.descender * size;
    }
    return 0.0f;
}

// Widths include kerning between consecutive glyphs. The result is 0 for an unknown font, and
// sizes are clamped to 0 through MAX_SIZE.
float FontAtlas::measureText(const std::string &text) {
    const State &current = state();
    if (current.font < 0 || current.font >= static_cast<int>(fonts.size())) {
        return 0.0f;
    }
    Font &font = *fonts[static_cast<size_t>(current.font)];
    const float size = std::clamp(current.size, 0.0f, MAX_SIZE);
    const float scale = stbtt_ScaleForPixelHeight(&font.info, size);
    float advance = 0.0f;
    int previous = -1;
    for (size_t position = 0; position < text.size();) {
        const uint32_t codePoint = decodeUtf8(text, position);
        const int glyphIndex = stbtt_FindGlyphIndex(&font.info, static_cast<int>(codePoint));
        if (previous >= 0) {
            advance += static_cast<float>(stbtt_GetGlyphKernAdvance(&font.info, previous, glyphIndex)) * scale;
        }
        int glyphAdvance = 0;
        int bearing = 0;
        stbtt_GetGlyphHMetrics(&font.info, glyphIndex, &glyphAdvance, &bearing);
        advance += static_cast<float>(glyphAdvance) * scale;
        previous = glyphIndex;
    }
    return advance;
}

// The result is the pen position after the last glyph, ready for a following drawText. An unknown
// font or a size that is not above 0, including NaN, draws nothing and returns x unchanged.
float FontAtlas::drawText(float x, float y, const std::string &text) {
    const State current = state();
    if (current.font < 0 || current.font >= static_cast<int>(fonts.size()) || !(current.size > 0.0f)) {
        return x;
    }
    Font &font = *fonts[static_cast<size_t>(current.font)];
    const float size = std::min(current.size, MAX_SIZE);
    // Centred and right-aligned text is moved left by half or all of its measured width before any
    // glyph is placed.
    if (current.align & FONT_ALIGN_CENTER) {
        x -= measureText(text) / 2.0f;
    } else if (current.align & FONT_ALIGN_RIGHT) {
        x -= measureText(text);
    }
    const float baseline = y + verticalOffset(font, size);
    const float scale = stbtt_ScaleForPixelHeight(&font.info, size);
    int previous = -1;
    for (size_t position = 0; position < text.size();) {
        const Glyph *glyph = getGlyph(font, decodeUtf8(text, position), size);
        if (previous >= 0) {
            x += static_cast<float>(stbtt_GetGlyphKernAdvance(&font.info, previous, glyph->glyphIndex)) * scale;
        }
        addQuad(*glyph, x, baseline);
        x += glyph->advance;
        previous = glyph->glyphIndex;
    }
    // Whatever the batch limit left queued is drawn before returning, so each call ends with
    // nothing pending.
    flush();
    return x;
}

// Only the rectangle changed since the last upload is sent. When it is empty, nothing is uploaded.
void FontAtlas::uploadDirty() {
    if (dirty[0] >= dirty[2] || dirty[1] >= dirty[3]) {
        return;
    }
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The row length and skips let the source pointer be the start of the whole copy while GL
    // reads just the rectangle. They are reset to 0 afterwards, so later uploads elsewhere read
    // packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, dirty[0]);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, dirty[1]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, dirty[0], dirty[1], dirty[2] - dirty[0], dirty[3] - dirty[1], GL_RED,
                    GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // The rectangle is set back to its inverted empty form, ready for the next placements.
    dirty[0] = width;
    dirty[1] = height;
    dirty[2] = 0;
    dirty[3] = 0;
}

// Nothing happens with no queued vertices. Otherwise the atlas is bound on unit 0, and new glyphs
// are uploaded before the draw that samples them.
void FontAtlas::flush() {
    if (vertices.empty()) {
        return;
    }
    // The engine's own bindings are put back: its texture stack and meshes expect to
    // find what they bound.
    GLint activeTexture = GL_TEXTURE0;
    GLint previousTexture = 0;
    GLint previousVertexArray = 0;
    GLint previousBuffer = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);

    glBindTexture(GL_TEXTURE_2D, texture);
    uploadDirty();
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // The buffer is refilled with the whole batch on every flush, then the queue is emptied.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    vertices.clear();

    glBindVertexArray(static_cast<GLuint>(previousVertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    glActiveTexture(static_cast<GLenum>(activeTexture));
}
