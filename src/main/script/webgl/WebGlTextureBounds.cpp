// Bounds of sub-image uploads and copies; see WebGlTextureBounds.h.
#include "script/webgl/WebGlTextureBounds.h"

#include "script/webgl/WebGlArguments.h"

namespace {

enum class TargetKind { None, Flat, Layered };

TargetKind kindOf(GLenum target) {
    switch (target) {
    case GL_TEXTURE_2D:
    case GL_TEXTURE_CUBE_MAP_POSITIVE_X:
    case GL_TEXTURE_CUBE_MAP_NEGATIVE_X:
    case GL_TEXTURE_CUBE_MAP_POSITIVE_Y:
    case GL_TEXTURE_CUBE_MAP_NEGATIVE_Y:
    case GL_TEXTURE_CUBE_MAP_POSITIVE_Z:
    case GL_TEXTURE_CUBE_MAP_NEGATIVE_Z:
        return TargetKind::Flat;
    case GL_TEXTURE_3D:
    case GL_TEXTURE_2D_ARRAY:
        return TargetKind::Layered;
    default:
        return TargetKind::None;
    }
}

// The largest level GL accepts for the target; asking about a level beyond it would
// leave an error of our own making on GL's flag.
GLint maxLevel(GLenum target) {
    GLint size = 0;
    glGetIntegerv(target == GL_TEXTURE_3D ? GL_MAX_3D_TEXTURE_SIZE : GL_MAX_TEXTURE_SIZE, &size);
    GLint level = 0;
    while (size > 1) {
        size >>= 1;
        level++;
    }
    return level;
}

GLint levelParameter(GLenum target, GLint level, GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(target, level, name, &value);
    return value;
}

}  // namespace

bool webglTextureBoxFits(GLenum target, GLint level, const TextureBox &box, const char *function) {
    const TargetKind kind = kindOf(target);
    if (kind == TargetKind::None) {
        webglRefuse(function, "not a target with sub-images. target:0x%X", target);
        return false;
    }
    if (level < 0 || level > maxLevel(target)) {
        webglRefuse(function, "no such texture level. level:%d", level);
        return false;
    }
    if (box.x < 0 || box.y < 0 || box.z < 0 || box.width < 0 || box.height < 0 || box.depth < 0) {
        webglRefuse(function, "negative offset or size. offset:%lld,%lld,%lld, size:%lldx%lldx%lld",
                    static_cast<long long>(box.x), static_cast<long long>(box.y), static_cast<long long>(box.z),
                    static_cast<long long>(box.width), static_cast<long long>(box.height),
                    static_cast<long long>(box.depth));
        return false;
    }
    const int64_t width = levelParameter(target, level, GL_TEXTURE_WIDTH);
    const int64_t height = levelParameter(target, level, GL_TEXTURE_HEIGHT);
    const int64_t depth = kind == TargetKind::Layered ? levelParameter(target, level, GL_TEXTURE_DEPTH) : 1;
    if (box.x + box.width > width || box.y + box.height > height || box.z + box.depth > depth) {
        webglRefuse(function,
                    "region outside the texture level. offset:%lld,%lld,%lld, size:%lldx%lldx%lld, "
                    "level:%lldx%lldx%lld",
                    static_cast<long long>(box.x), static_cast<long long>(box.y), static_cast<long long>(box.z),
                    static_cast<long long>(box.width), static_cast<long long>(box.height),
                    static_cast<long long>(box.depth), static_cast<long long>(width),
                    static_cast<long long>(height), static_cast<long long>(depth));
        return false;
    }
    return true;
}

bool webglCopyRectangleFits(int64_t x, int64_t y, int64_t width, int64_t height, const char *function) {
    const int64_t limit = INT32_MAX;
    if (x + width > limit || y + height > limit) {
        webglRefuse(function, "source rectangle beyond the coordinate range. x:%lld, y:%lld, size:%lldx%lld",
                    static_cast<long long>(x), static_cast<long long>(y), static_cast<long long>(width),
                    static_cast<long long>(height));
        return false;
    }
    return true;
}
