// A texture with the engine's own enumerations for its role, pixel format, wrap,
// filter, target and component type. Every binding goes through one process-wide
// stack, and a default texture fills every unit nothing else is bound to.
#pragma once

#include "script/ScriptObjectRegistry.h"

#include <cstdint>

// Values are those of the settings and the scripts; each maps to a GL value.
enum TextureType : int32_t {
    TEXTURE_TYPE_DIFFUSE = 0,
    TEXTURE_TYPE_AMBIENT = 1,
    TEXTURE_TYPE_SPECULAR = 2,
    TEXTURE_TYPE_NORMAL = 3,
};
enum TextureFormat : int32_t {
    TEXTURE_FORMAT_RGBA = 0,
    TEXTURE_FORMAT_RGB = 1,
    TEXTURE_FORMAT_DEPTH_COMPONENT = 2,
    TEXTURE_FORMAT_RED = 3,
};
enum TextureWrap : int32_t {
    TEXTURE_WRAP_REPEAT = 0,
    TEXTURE_WRAP_MIRRORED_REPEAT = 1,
    TEXTURE_WRAP_CLAMP_TO_EDGE = 2,
    TEXTURE_WRAP_CLAMP_TO_BORDER = 3,
};
enum TextureFilter : int32_t { TEXTURE_FILTER_NEAREST = 0, TEXTURE_FILTER_LINEAR = 1, TEXTURE_FILTER_MIPMAP = 2 };
enum TextureTarget : int32_t { TEXTURE_TARGET_2D = 0, TEXTURE_TARGET_1D_ARRAY = 1 };
enum TextureDataType : int32_t { TEXTURE_DATA_TYPE_UNSIGNED_BYTE = 0, TEXTURE_DATA_TYPE_FLOAT = 1 };

class Texture {
public:
    virtual ~Texture() = default;

    virtual bool generate() = 0;
    virtual void free() = 0;
    // Units count from 0; the active unit is 0 again when these return.
    virtual void bind(uint32_t unit) = 0;
    virtual void unbind(uint32_t unit) = 0;
    virtual void setType(int32_t type) = 0;
    virtual void setFormat(int32_t format) = 0;
    virtual void applyWrapProperties() = 0;
    virtual void applyFilterProperties() = 0;
    virtual void generateMipmaps() = 0;
    // Allocates and uploads; without data only the storage is allocated.
    virtual bool create(int32_t width, int32_t height, const void *data = nullptr) = 0;
    // Uploads new pixels of the size and format given to create.
    virtual bool update(const void *data) = 0;
    virtual void setWrap(int32_t wrap) = 0;
    virtual void setFilter(int32_t filter) = 0;
    virtual void setTargetType(int32_t targetType) = 0;
    virtual void setDataType(int32_t dataType) = 0;

    // The texture every unused unit shows (the compiled-in white image's texture).
    static void setDefault(Texture *texture);
    static Texture *getDefault();
    // Forgets the default texture when it is this one (it is being destroyed).
    static void forgetDefault(const Texture *texture);

private:
    // Lets a script's quad that still shows this texture find out it is gone.
    ScriptObjectRegistration registration{this, ScriptObjectKind::Texture};
};
