// Bounds of sub-image uploads and copies; see WebGlTextureBounds.h.
#include "script/webgl/WebGlTextureBounds.h"

#include "script/webgl/WebGlArguments.h"

namespace {

// Sorts targets by the shape of their images: Flat targets take z 0 and depth 1, Layered ones have
// a depth read from GL, and None are refused by both fit checks.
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

bool isCubeMapFace(GLenum target) {
    // Relies on the six cube-map face enums being consecutive, from POSITIVE_X to NEGATIVE_Z, so
    // one range test covers every face.
    return target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
}

// The largest width and height (and depth) a level-0 image of the target may have.
GLint maxSize(GLenum target) {
    // 2D arrays fall through to GL_MAX_TEXTURE_SIZE for width and height; their layer count is
    // limited separately in webglTextureImageFits.
    if (target == GL_TEXTURE_3D) {
        return webglGetInteger(GL_MAX_3D_TEXTURE_SIZE);
    }
    return webglGetInteger(isCubeMapFace(target) ? GL_MAX_CUBE_MAP_TEXTURE_SIZE : GL_MAX_TEXTURE_SIZE);
}

// The largest level GL accepts for the target; asking about a level beyond it would
// leave an error of our own making on GL's flag.
GLint maxLevel(GLenum target) {
    // Counts the halvings until the size reaches 1, which is floor(log2(size)). A limit of 16384
    // gives level 14, and a limit of 3000 gives level 11.
    GLint size = maxSize(target);
    GLint level = 0;
    while (size > 1) {
        size >>= 1;
        level++;
    }
    return level;
}

GLint levelParameter(GLenum target, GLint level, GLenum name) {
    // Starts at zero, so a query that leaves the value unwritten reports an empty level, and any
    // non-empty box then fails the bounds check.
    GLint value = 0;
    glGetTexLevelParameteriv(target, level, name, &value);
    return value;
}

}  // namespace

bool webglTextureBoxFits(GLenum target, GLint level, const TextureBox &box, const char *function) {
    const TargetKind kind = kindOf(target);
    if (kind == TargetKind::None) {
        webglRefuse(function, GL_INVALID_ENUM, "not a target with sub-images. target:0x%X", target);
        return false;
    }
    // The level is checked before levelParameter queries it, so the queries below never ask about
    // a level GL rejects.
    if (level < 0 || level > maxLevel(target)) {
        webglRefuse(function, GL_INVALID_VALUE, "no such texture level. level:%d", level);
        return false;
    }
    // Negatives are refused first, so a negative size cannot offset a large offset in the sums
    // below.
    if (box.x < 0 || box.y < 0 || box.z < 0 || box.width < 0 || box.height < 0 || box.depth < 0) {
        webglRefuse(function, GL_INVALID_VALUE, "negative offset or size. offset:%lld,%lld,%lld, size:%lldx%lldx%lld",
                    static_cast<long long>(box.x), static_cast<long long>(box.y), static_cast<long long>(box.z),
                    static_cast<long long>(box.width), static_cast<long long>(box.height),
                    static_cast<long long>(box.depth));
        return false;
    }
    const int64_t width = levelParameter(target, level, GL_TEXTURE_WIDTH);
    const int64_t height = levelParameter(target, level, GL_TEXTURE_HEIGHT);
    const int64_t depth = kind == TargetKind::Layered ? levelParameter(target, level, GL_TEXTURE_DEPTH) : 1;
    // The sums are taken in 64 bits. For example, x 2147483647 with width 16 on a 256-wide level
    // gives 2147483663 and is refused. A zero-size box exactly at the edge, such as x 256 with
    // width 0, passes.
    if (box.x + box.width > width || box.y + box.height > height || box.z + box.depth > depth) {
        webglRefuse(function, GL_INVALID_VALUE,
                    "region outside the texture level. offset:%lld,%lld,%lld, size:%lldx%lldx%lld, "
                    "level:%lldx%lldx%lld",
                    static_cast<long long>(box.x), static_cast<long long>(box.y), static_cast<long long>(box.z),
                    static_cast<long long>(box.width), static_cast<long long>(box.height),
                    static_cast<long long>(box.depth), static_cast<long long>(width), static_cast<long long>(height),
                    static_cast<long long>(depth));
        return false;
    }
    return true;
}

bool webglTextureImageFits(GLenum target, bool threeDimensional, GLint level, int64_t width, int64_t height,
                           int64_t depth, const char *function) {
    const TargetKind kind = kindOf(target);
    // texImage3D (threeDimensional) needs a Layered target and texImage2D a Flat one; a mismatch
    // of either kind is INVALID_ENUM.
    if (kind != (threeDimensional ? TargetKind::Layered : TargetKind::Flat)) {
        webglRefuse(function, GL_INVALID_ENUM, "not a target for this image. target:0x%X", target);
        return false;
    }
    if (level < 0 || level > maxLevel(target)) {
        webglRefuse(function, GL_INVALID_VALUE, "no such texture level. level:%d", level);
        return false;
    }
    // Each level may be half the size of the one above. A limit of 16384 allows 2048 at level 3.
    // Depth is limited by the unshifted layer count for 2D arrays, by the shifted 3D size for 3D
    // textures, and to 1 for flat targets.
    const int64_t largest = maxSize(target) >> level;
    const int64_t largestDepth = target == GL_TEXTURE_2D_ARRAY ? webglGetInteger(GL_MAX_ARRAY_TEXTURE_LAYERS)
                                 : kind == TargetKind::Layered ? largest
                                                               : 1;
    if (width < 0 || height < 0 || depth < 0 || width > largest || height > largest || depth > largestDepth) {
        webglRefuse(function, GL_INVALID_VALUE,
                    "image size outside the limits. size:%lldx%lldx%lld, level:%d, largest:%lldx%lldx%lld",
                    static_cast<long long>(width), static_cast<long long>(height), static_cast<long long>(depth), level,
                    static_cast<long long>(largest), static_cast<long long>(largest),
                    static_cast<long long>(largestDepth));
        return false;
    }
    if (isCubeMapFace(target) && width != height) {
        webglRefuse(function, GL_INVALID_VALUE, "a cube-map face must be square. size:%lldx%lld",
                    static_cast<long long>(width), static_cast<long long>(height));
        return false;
    }
    return true;
}

bool webglCopyRectangleFits(int64_t x, int64_t y, int64_t width, int64_t height, const char *function) {
    const int64_t limit = INT32_MAX;
    // Only the far corner is checked, and negative x or y is allowed. For example, x 2147483600
    // with width 100 reaches 2147483700 and is refused.
    if (x + width > limit || y + height > limit) {
        webglRefuse(function, GL_INVALID_VALUE,
                    "source rectangle beyond the coordinate range. x:%lld, y:%lld, size:%lldx%lld",
                    static_cast<long long>(x), static_cast<long long>(y), static_cast<long long>(width),
                    static_cast<long long>(height));
        return false;
    }
    return true;
}
