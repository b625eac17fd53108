// The OpenGL texture. Property values map to GL values through the tables below;
// a value outside a table is logged at each use and replaced by a safe fallback.
#include "graphics/TextureOpenGl.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/GraphicsOpenGl.h"
#include "profiler/Profiler.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace {

// One list for all units, newest last; each entry remembers its unit.
struct BindEntry {
    TextureOpenGl *texture;
    uint32_t unit;
};
std::vector<BindEntry> bindStack;

int mipmapRebuildSuspensions = 0;

template <size_t N>
const char *nameOf(const char *const (&names)[N], int32_t value, const char *unknown) {
    return value >= 0 && static_cast<size_t>(value) < N ? names[value] : unknown;
}

const char *const typeNames[] = {"DIFFUSE", "AMBIENT", "SPECULAR", "NORMAL"};
const char *const formatNames[] = {"RGBA", "RGB", "DEPTH_COMPONENT", "RED"};
const char *const wrapNames[] = {"REPEAT", "MIRRORED_REPEAT", "CLAMP_TO_EDGE", "CLAMP_TO_BORDER"};
const char *const filterNames[] = {"NEAREST", "LINEAR", "MIPMAP"};
const char *const targetNames[] = {"TEXTURE_2D", "TEXTURE_1D_ARRAY"};

const GLenum glFormats[] = {GL_RGBA, GL_RGB, GL_DEPTH_COMPONENT, GL_RED};
const GLenum glWraps[] = {GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER};
const GLenum glTargets[] = {GL_TEXTURE_2D, GL_TEXTURE_1D_ARRAY};
const GLenum glDataTypes[] = {GL_UNSIGNED_BYTE, GL_FLOAT};

struct FilterValues {
    GLint minification;
    GLint magnification;
};
const FilterValues glFilters[] = {
    {GL_NEAREST, GL_NEAREST},
    {GL_LINEAR, GL_LINEAR},
    {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
};

template <size_t N, typename T>
bool inTable(const T (&)[N], int32_t value) {
    return value >= 0 && static_cast<size_t>(value) < N;
}

bool graphicsError() { return GraphicsOpenGl::getInstance().handleErrors(); }

TextureOpenGl *defaultTextureOpenGl() { return dynamic_cast<TextureOpenGl *>(Texture::getDefault()); }

// Rows of tightly packed RGB pixels are not 4-byte aligned for odd widths.
class UnpackAlignment {
public:
    UnpackAlignment() {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &previous);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    ~UnpackAlignment() { glPixelStorei(GL_UNPACK_ALIGNMENT, previous); }

private:
    GLint previous = 4;
};

}  // namespace

TextureOpenGl *TextureOpenGl::newInstance() {
    TextureOpenGl *texture = new (std::nothrow) TextureOpenGl();
    if (!texture) {
        LOG_FATAL("Could not allocate memory for texture");
        return nullptr;
    }
    return texture;
}

TextureOpenGl::TextureOpenGl() {
    const GraphicsSettings &graphics = DemoSettings::getInstance().graphics;
    setDataType(graphics.defaultTextureDataType);
    setTargetType(graphics.defaultTextureTargetType);
    setType(graphics.defaultTextureType);
    setFormat(graphics.defaultTextureFormat);
    setWrap(graphics.defaultTextureWrap);
    setFilter(graphics.defaultTextureFilter);
}

// A texture destroyed while still bound, or while it is the default, must not be
// read by a later unbind.
TextureOpenGl::~TextureOpenGl() {
    free();
    Texture::forgetDefault(this);
    bindStack.erase(std::remove_if(bindStack.begin(), bindStack.end(),
                                   [this](const BindEntry &entry) { return entry.texture == this; }),
                    bindStack.end());
}

size_t TextureOpenGl::getBindStackSize() { return bindStack.size(); }

// Each pixel against the one before it, in one pass.
bool TextureOpenGl::isOneColour(const void *data, size_t pixels, size_t pixelBytes) {
    const auto *bytes = static_cast<const unsigned char *>(data);
    return pixels > 0 && std::memcmp(bytes, bytes + pixelBytes, (pixels - 1) * pixelBytes) == 0;
}

TextureOpenGl::MipmapRebuildSuspended::MipmapRebuildSuspended() { mipmapRebuildSuspensions++; }

TextureOpenGl::MipmapRebuildSuspended::~MipmapRebuildSuspended() { mipmapRebuildSuspensions--; }

GLenum TextureOpenGl::getGlFormat() const {
    if (!inTable(glFormats, format)) {
        LOG_ERROR("Unknown format property. format:%d, texture:%p", format, static_cast<const void *>(this));
        return GL_RGBA;
    }
    return glFormats[format];
}

GLenum TextureOpenGl::getGlTarget() const {
    if (!inTable(glTargets, targetType)) {
        LOG_ERROR("Unknown texture target type. targetType:%d, texture:%p", targetType,
                  static_cast<const void *>(this));
        return GL_TEXTURE_2D;
    }
    return glTargets[targetType];
}

GLenum TextureOpenGl::getGlDataType() const {
    if (!inTable(glDataTypes, dataType)) {
        LOG_ERROR("Unknown texture data type. dataType:%d, texture:%p", dataType, static_cast<const void *>(this));
        return GL_UNSIGNED_BYTE;
    }
    return glDataTypes[dataType];
}

bool TextureOpenGl::generate() {
    PROFILER_BLOCK("TextureOpenGl::generate");
    free();
    glGenTextures(1, &id);
    appliedMinification = 0;
    if (id == 0) {
        LOG_ERROR("Could not generate texture ID! texture:%p", static_cast<void *>(this));
        return false;
    }
    return true;
}

void TextureOpenGl::free() {
    PROFILER_BLOCK("TextureOpenGl::free");
    if (id == 0) {
        return;
    }
    glDeleteTextures(1, &id);
    if (graphicsError()) {
        LOG_ERROR("Could not free texture. texture:%p, id:%u", static_cast<void *>(this), id);
    } else {
        LOG_TRACE("Freed texture. texture:%p", static_cast<void *>(this));
    }
    id = 0;
    mipLevelsStale = false;
}

void TextureOpenGl::bind(uint32_t unit) {
    PROFILER_BLOCK("TextureOpenGl::bind");
    if (mipmapRebuildSuspensions == 0) {
        buildStaleMipLevels();
    }
    bindStack.push_back({this, unit});
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(getGlTarget(), id);
    if (filter == TEXTURE_FILTER_MIPMAP) {
        // Sampled at most 1:1, a mipmapped texture gives the picture of its
        // magnification filter on level 0, and software GL samples faster when it
        // need not compute a level for every pixel: the minification filter follows.
        GLint minification = mipmapRebuildSuspensions > 0 ? GL_LINEAR : glFilters[filter].minification;
        if (minification != appliedMinification) {
            glTexParameteri(getGlTarget(), GL_TEXTURE_MIN_FILTER, minification);
            appliedMinification = minification;
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

// Each unit and target returns to what was bound there before: the newest remaining
// entry of that unit and target, else the default texture, else nothing. Taking the
// unit's own newest entry (not the stack's newest) keeps every unit right when a
// material or framebuffer unbinds its units in the order it bound them, and binding
// with the entry's own target leaves no texture behind on another target. An unbind
// without a bind on that unit is a caller error: nothing is popped, so the stack stays
// valid for the binds that are still open.
void TextureOpenGl::unbind(uint32_t unit) {
    PROFILER_BLOCK("TextureOpenGl::unbind");
    auto newest = std::find_if(bindStack.rbegin(), bindStack.rend(),
                               [unit](const BindEntry &entry) { return entry.unit == unit; });
    GLenum target = getGlTarget();
    if (newest == bindStack.rend()) {
        LOG_WARNING("Texture unbind without bind on this unit, nothing to pop. texture:%p, unit:%u",
                    static_cast<void *>(this), unit);
    } else {
        target = newest->texture->getGlTarget();
        bindStack.erase(std::next(newest).base());
    }
    auto remaining = std::find_if(bindStack.rbegin(), bindStack.rend(), [unit, target](const BindEntry &entry) {
        return entry.unit == unit && entry.texture->getGlTarget() == target;
    });
    const TextureOpenGl *shown = nullptr;
    if (remaining != bindStack.rend()) {
        shown = remaining->texture;
    } else if (const TextureOpenGl *fallback = defaultTextureOpenGl(); fallback && fallback->getGlTarget() == target) {
        shown = fallback;
    }
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(target, shown ? shown->id : 0);
    glActiveTexture(GL_TEXTURE0);
}

GLint TextureOpenGl::getGlWrap() const {
    return static_cast<GLint>(inTable(glWraps, wrap) ? glWraps[wrap] : GL_REPEAT);
}

GLint TextureOpenGl::getGlMagnification() const {
    return inTable(glFilters, filter) ? glFilters[filter].magnification : GL_LINEAR;
}

void TextureOpenGl::applyWrapProperties() {
    if (!inTable(glWraps, wrap)) {
        LOG_ERROR("Unknown wrap property. wrap:%d, texture:%p", wrap, static_cast<void *>(this));
        return;
    }
    GLenum target = getGlTarget();
    glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(glWraps[wrap]));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(glWraps[wrap]));
}

void TextureOpenGl::applyFilterProperties() {
    if (!inTable(glFilters, filter)) {
        LOG_ERROR("Unknown filter property. filter:%d, texture:%p", filter, static_cast<void *>(this));
        return;
    }
    GLenum target = getGlTarget();
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, glFilters[filter].magnification);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, glFilters[filter].minification);
    appliedMinification = static_cast<GLint>(glFilters[filter].minification);
}

// Acts on the texture bound to the active unit's target.
void TextureOpenGl::generateMipmaps() {
    if (filter == TEXTURE_FILTER_MIPMAP) {
        glGenerateMipmap(getGlTarget());
        mipLevelsStale = false;
    }
}

void TextureOpenGl::markMipLevelsStale() {
    if (filter == TEXTURE_FILTER_MIPMAP && id != 0) {
        mipLevelsStale = true;
    }
}

void TextureOpenGl::buildStaleMipLevels() {
    if (mipLevelsStale) {
        rebuildMipmaps();
    }
}

void TextureOpenGl::rebuildMipmaps() {
    if (filter != TEXTURE_FILTER_MIPMAP || id == 0) {
        return;
    }
    const GLenum target = getGlTarget();
    GLint activeUnit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glActiveTexture(GL_TEXTURE0);
    GLint previous = 0;
    glGetIntegerv(target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_1D_ARRAY, &previous);
    glBindTexture(target, id);
    glGenerateMipmap(target);
    mipLevelsStale = false;
    glBindTexture(target, static_cast<GLuint>(previous));
    glActiveTexture(static_cast<GLenum>(activeUnit));
}

bool TextureOpenGl::create(int32_t newWidth, int32_t newHeight, const void *data) {
    return createWith(newWidth, newHeight, data, nullptr);
}

bool TextureOpenGl::createOneColour(int32_t newWidth, int32_t newHeight, const std::array<uint8_t, 4> &rgba) {
    return createWith(newWidth, newHeight, nullptr, rgba.data());
}

bool TextureOpenGl::createWith(int32_t newWidth, int32_t newHeight, const void *data, const uint8_t *rgba) {
    PROFILER_BLOCK("TextureOpenGl::create");
    width = newWidth;
    height = newHeight;
    // A texture made again (an image reloaded) keeps its GL name: scripts hold it.
    if (id == 0) {
        if (!generate()) {
            return false;
        }
    } else {
        appliedMinification = 0;
    }
    bind(0);
    if (!uploadLevels(data, rgba) || graphicsError()) {
        LOG_ERROR("Could not create texture. texture:%p", static_cast<void *>(this));
        unbind(0);
        return false;
    }
    logCreated();
    unbind(0);
    if (graphicsError()) {
        LOG_WARNING("Errorssss!. texture:%p", static_cast<void *>(this));
    }
    return true;
}

// Acts on the texture bound to the active unit's target.
bool TextureOpenGl::uploadLevels(const void *data, const uint8_t *rgba) {
    applyWrapProperties();
    applyFilterProperties();
    {
        UnpackAlignment alignment;
        glTexImage2D(getGlTarget(), 0, getGlInternalFormat(), width, height, 0, getGlFormat(), getGlDataType(),
                     data);
    }
    mipLevelsStale = false;
    const bool levelsMade = makeMipLevelsDirectly(data);
    if (rgba && !fillLevels(rgba, levelsMade)) {
        return false;
    }
    if (!levelsMade) {
        generateMipmaps();
    }
    return true;
}

// Bands of rows of one colour, uploaded over and over: a band is small enough to stay
// in the cache, and no buffer of the full picture is ever written.
bool TextureOpenGl::fillLevels(const uint8_t *rgba, bool everyLevel) {
    const size_t bandBytes = 256 * 1024;
    const GLenum glFormat = getGlFormat();
    const size_t pixelBytes = glFormat == GL_RGBA ? 4 : glFormat == GL_RGB ? 3 : glFormat == GL_RED ? 1 : 0;
    if (pixelBytes == 0 || getGlDataType() != GL_UNSIGNED_BYTE || width <= 0 || height <= 0) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * pixelBytes;
    const size_t bandRows = std::min(std::max<size_t>(bandBytes / rowBytes, 1), static_cast<size_t>(height));
    std::vector<uint8_t> band(rowBytes * bandRows);
    for (size_t offset = 0; offset < band.size(); offset += pixelBytes) {
        std::memcpy(band.data() + offset, rgba, pixelBytes);
    }
    // Rows of the smaller levels are shorter: the band is read tightly packed.
    UnpackAlignment alignment;
    const GLenum target = getGlTarget();
    GLsizei levelWidth = width;
    GLsizei levelHeight = height;
    for (GLint level = 0;; level++) {
        const size_t levelRowBytes = static_cast<size_t>(levelWidth) * pixelBytes;
        const GLsizei rows = static_cast<GLsizei>(std::min(band.size() / levelRowBytes, static_cast<size_t>(levelHeight)));
        for (GLsizei y = 0; y < levelHeight; y += rows) {
            glTexSubImage2D(target, level, 0, y, levelWidth, std::min(rows, levelHeight - y), glFormat,
                            GL_UNSIGNED_BYTE, band.data());
        }
        if (!everyLevel || (levelWidth == 1 && levelHeight == 1)) {
            return true;
        }
        levelWidth = std::max(levelWidth / 2, 1);
        levelHeight = std::max(levelHeight / 2, 1);
    }
}

void TextureOpenGl::logCreated() {
    LOG_DEBUG("Created texture. id:%u dimensions:%dx%d, type:%s, format:%s, wrap:%s, filter:%s, texture:%p", id,
              width, height, nameOf(typeNames, type, "Unknown type"), nameOf(formatNames, format, "Unknown format"),
              nameOf(wrapNames, wrap, "Unknown wrap"), nameOf(filterNames, filter, "Unknown filter"),
              static_cast<void *>(this));
}

// Single-channel float data keeps its full range and precision (the music spectrum);
// everything else is stored in the format it is given in.
GLint TextureOpenGl::getGlInternalFormat() const {
    if (format == TEXTURE_FORMAT_RED && dataType == TEXTURE_DATA_TYPE_FLOAT) {
        return GL_R32F;
    }
    return static_cast<GLint>(getGlFormat());
}

// Levels that need no rendering are made directly, as software GL renders slowly (a
// start makes a 1920 x 1080 default texture of one colour and framebuffer textures):
// - storage without pixels (a framebuffer's texture) gets storage at every level, as
//   undefined as the levels GL would build from it;
// - a picture of one colour has that colour at every level, so each level is uploaded
//   from the start of its own pixels. Only 8-bit components: averaging equal bytes
//   gives the same byte exactly.
// False (nothing done) for any other picture, whose levels GL builds.
bool TextureOpenGl::makeMipLevelsDirectly(const void *data) {
    if (filter != TEXTURE_FILTER_MIPMAP || getGlTarget() != GL_TEXTURE_2D || width <= 0 || height <= 0) {
        return false;
    }
    const GLenum glFormat = getGlFormat();
    const GLenum glDataType = getGlDataType();
    if (data != nullptr) {
        if (glDataType != GL_UNSIGNED_BYTE) {
            return false;
        }
        const size_t pixelBytes = glFormat == GL_RGBA ? 4 : glFormat == GL_RGB ? 3 : 1;
        if (!isOneColour(data, static_cast<size_t>(width) * static_cast<size_t>(height), pixelBytes)) {
            return false;
        }
    }
    UnpackAlignment alignment;
    GLsizei levelWidth = width;
    GLsizei levelHeight = height;
    for (GLint level = 1; levelWidth > 1 || levelHeight > 1; level++) {
        levelWidth = std::max(levelWidth / 2, 1);
        levelHeight = std::max(levelHeight / 2, 1);
        glTexImage2D(GL_TEXTURE_2D, level, getGlInternalFormat(), levelWidth, levelHeight, 0, glFormat, glDataType,
                     data);
    }
    return true;
}

bool TextureOpenGl::update(const void *data) {
    if (id == 0) {
        LOG_ERROR("Texture not generated, cannot update. id:%u dimensions:%dx%d, format:%s, wrap:%s, filter:%s, "
                  "targetType:%s, texture:%p, data:%p",
                  id, width, height, nameOf(formatNames, format, "Unknown format"),
                  nameOf(wrapNames, wrap, "Unknown wrap"), nameOf(filterNames, filter, "Unknown filter"),
                  nameOf(targetNames, targetType, "Unknown target type"), static_cast<void *>(this), data);
        return false;
    }
    bind(0);
    {
        UnpackAlignment alignment;
        glTexSubImage2D(getGlTarget(), 0, 0, 0, width, height, getGlFormat(), getGlDataType(), data);
    }
    generateMipmaps();
    unbind(0);
    return true;
}

void TextureOpenGl::setDefault() {
    if (!bindStack.empty()) {
        LOG_WARNING("Texture set as default, but texture bind stack is not empty");
        return;
    }
    const TextureOpenGl *texture = defaultTextureOpenGl();
    if (!texture) {
        return;
    }
    GLenum target = texture->getGlTarget();
    uint32_t units = DemoSettings::getInstance().graphics.maxTextureUnits;
    for (uint32_t unit = 0; unit < units; unit++) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(target, texture->id);
    }
    glActiveTexture(GL_TEXTURE0);
}
