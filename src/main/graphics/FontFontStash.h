// Fonts on the engine's glyph atlas (graphics/font/FontAtlas): each loaded font owns
// an atlas context with its texture and buffers, rebuilt at every reload.
#pragma once

#include "graphics/Font.h"
#include "graphics/font/FontAtlas.h"
#include "io/MemoryManager.h"

#include <cstdint>
#include <memory>
#include <string>

class FontFontStash : public Font {
public:
    static constexpr int ATLAS_SIZE = 4096;

    // A new, unloaded font for the name; FATAL and none when it cannot be allocated.
    static FontFontStash *newInstance(const std::string &name);
    ~FontFontStash() override;
    FontFontStash(const FontFontStash &) = delete;
    FontFontStash &operator=(const FontFontStash &) = delete;

    // The extension is "ttf" in any letter case.
    bool isSupported() const override;
    bool isLoaded() const override;
    // Reads the file and builds a new atlas context for it. A file that cannot be read
    // or is no usable font leaves the font as it was: a font that drew keeps drawing.
    // After a failure the file is not read again until it changes (isFailedUnchanged).
    bool load(bool rollback) override;
    void drawText(double x, double y, double z, double size, const std::string &text) override;

    FontAtlas *getContext() const { return context.get(); }
    int32_t getFontId() const { return fontId; }

private:
    explicit FontFontStash(const std::string &name) : Font(name) {}
    bool loadFile();

    std::unique_ptr<FontAtlas> context;
    int32_t fontId = -1;
    // A draw without a usable font has warned since the last load attempt.
    bool uninitializedDrawReported = false;
};

// The atlas's error callback: a WARNING naming the error and the font's path.
void fontStashHandleError(void *userData, int error, int value);

// The font manager creates TrueType fonts.
template <> struct MemoryManagerTraits<Font> {
    static constexpr const char *name = "Font";
    static Font *newInstance(const std::string &name) { return FontFontStash::newInstance(name); }
};
