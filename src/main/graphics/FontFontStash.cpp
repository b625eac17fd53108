// Loading fonts into a fresh atlas context, the atlas's error reports, and drawing a
// centred line of text with the current shader program.
#include "graphics/FontFontStash.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/ShaderProgram.h"

#include <algorithm>
#include <cctype>
#include <new>

Font::Font(const std::string &name) : File(name) {
    setModifyGracePeriod(GuiSettings::getInstance().largeFileModifyGracePeriod);
}

bool Font::isFailedUnchanged() {
    return lastLoadFailed && getLastModified().getMilliseconds() == failedModified;
}

void Font::recordLoadResult(bool loaded) {
    lastLoadFailed = !loaded;
    failedModified = loaded ? 0 : getLastModified().getMilliseconds();
}

FontFontStash *FontFontStash::newInstance(const std::string &name) {
    FontFontStash *font = new (std::nothrow) FontFontStash(name);
    if (!font) {
        LOG_FATAL("Could not allocate memory for font");
    }
    return font;
}

FontFontStash::~FontFontStash() {
    if (context) {
        LOG_DEBUG("Deleting font. file:'%s', font:%p", getFilePath().c_str(), static_cast<void *>(this));
        if (!GraphicsOpenGl::getInstance().isRunning()) {
            context->forgetGlObjects();
        }
        context.reset();
    }
}

bool FontFontStash::isSupported() const {
    const std::string extension = getLowerCaseExtension();
    return extension == "ttf";
}

bool FontFontStash::isLoaded() const {
    return getData() != nullptr && fontId != -1;
}

// A load that failed is not repeated until the file changes, so a script that sets
// the font every frame logs its failure once.
bool FontFontStash::load(bool /*rollback*/) {
    if (isFailedUnchanged()) {
        return false;
    }
    uninitializedDrawReported = false;
    const bool loaded = loadFile();
    recordLoadResult(loaded);
    return loaded;
}

bool FontFontStash::loadFile() {
    const char *path = getFilePath().c_str();
    if (!beginLoadWithData()) {
        return false;
    }

    // The new context is complete before the old one goes: a damaged or half-saved file
    // must not take away the font on screen. At most two contexts exist for that moment.
    std::unique_ptr<FontAtlas> newContext = FontAtlas::create(ATLAS_SIZE, ATLAS_SIZE, true);
    if (!newContext) {
        LOG_ERROR("Could not initialize FontStash font");
        return false;
    }
    newContext->setErrorCallback(fontStashHandleError, this);
    // The atlas renders from its own copy: the file's versions are trimmed and replaced
    // as it is reloaded, and the atlas must not read freed bytes meanwhile.
    const auto *data = reinterpret_cast<const unsigned char *>(getData());
    auto bytes = std::make_shared<const std::vector<unsigned char>>(data, data + getDataSize());
    const int newFontId = newContext->addFont(getFilePath(), std::move(bytes));
    if (newFontId == -1) {
        // Said here, as a hot reload of a broken file has no caller to report it.
        LOG_ERROR("Not a usable TrueType font. file:'%s'", path);
        return false;
    }
    context = std::move(newContext);
    fontId = newFontId;
    LOG_INFO("Loaded font. file:'%s', fontId:%d, this:%p", path, fontId, static_cast<void *>(this));
    return true;
}

void FontFontStash::drawText(double x, double y, double /*z*/, double size, const std::string &text) {
    if (fontId == -1 || !context) {
        // Said once per load attempt: a failed load is not tried again every frame either.
        if (!uninitializedDrawReported) {
            LOG_WARNING("Font has not been initialized! font:%p, fontInternalId:%d",
                        static_cast<void *>(context.get()), fontId);
            uninitializedDrawReported = true;
        }
        return;
    }
    ShaderProgram::useCurrentBind();
    context->clearState();
    context->setFont(fontId);
    context->setSize(static_cast<float>(size));
    context->setColor(0xffffffffu);
    context->setAlign(FONT_ALIGN_CENTER | FONT_ALIGN_MIDDLE);
    context->drawText(static_cast<float>(x), static_cast<float>(y), text);
}

void fontStashHandleError(void *userData, int error, int value) {
    const auto *font = static_cast<const FontFontStash *>(userData);
    const char *path = font ? font->getFilePath().c_str() : "";
    switch (error) {
    case FONT_ATLAS_FULL:
        LOG_WARNING("Font atlas full. error:FONS_ATLAS_FULL(%d), value:%d, path:'%s'", error, value, path);
        break;
    case FONT_ATLAS_SCRATCH_FULL:
        LOG_WARNING("Font scratch full. error:FONS_SCRATCH_FULL(%d), value:%d, path:'%s'", error, value, path);
        break;
    case FONT_ATLAS_STATES_OVERFLOW:
        LOG_WARNING("Font states overflow. error:FONS_STATES_OVERFLOW(%d), value:%d, path:'%s'", error, value, path);
        break;
    case FONT_ATLAS_STATES_UNDERFLOW:
        LOG_WARNING("Font states underflow. error:FONS_STATES_UNDERFLOW(%d), value:%d, path:'%s'", error, value,
                    path);
        break;
    default:
        LOG_WARNING("Unknown font error. error:%d, value:%d, path:'%s'", error, value, path);
        break;
    }
}
