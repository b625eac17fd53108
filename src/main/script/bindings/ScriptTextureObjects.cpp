// Readers and results shared by the image, textured-quad and framebuffer functions.
#include "script/bindings/ScriptTextureObjects.h"

#include "Logger.h"
#include "graphics/Fbo.h"
#include "graphics/Material.h"
#include "graphics/TextureOpenGl.h"
#include "graphics/TexturedQuad.h"
#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptBindingState.h"

#include <memory>

namespace {

const char *typeName(duk_context *ctx, duk_idx_t index) {
    switch (duk_get_type(ctx, index)) {
    case DUK_TYPE_BOOLEAN:
        return "boolean";
    case DUK_TYPE_NUMBER:
        return "number";
    case DUK_TYPE_STRING:
        return "string";
    case DUK_TYPE_OBJECT:
        return "object";
    case DUK_TYPE_BUFFER:
        return "buffer";
    case DUK_TYPE_LIGHTFUNC:
        return "function";
    default:
        return "other";
    }
}

// A handle of `kind`: none for undefined and null, the registry's answer for a
// pointer, and an ERROR for anything else (a texture object passed without its "ptr"
// is the usual slip).
void *readHandle(duk_context *ctx, duk_idx_t index, ScriptObjectKind kind, const char *function) {
    // Undefined and null mean no handle and log nothing, so an empty object whose "ptr" is missing
    // reads quietly as none.
    if (duk_is_undefined(ctx, index) || duk_is_null(ctx, index)) {
        return nullptr;
    }
    // Any other non-pointer value is a script slip, such as passing the whole texture object. It
    // is refused with an ERROR naming its type from typeName (a pointer, undefined or null would
    // read "other").
    if (!duk_is_pointer(ctx, index)) {
        logger(__FILE__, function, __LINE__, LOG_LEVEL_ERROR,
               "Script passed a %s where a %s pointer (the \"ptr\" of its object) is expected. argument:%d",
               typeName(ctx, index), getScriptObjectKindName(kind), static_cast<int>(index));
        return nullptr;
    }
    return readEngineObject(ctx, index, kind, function);
}

}  // namespace

TexturedQuad *readScriptQuad(duk_context *ctx, duk_idx_t index, const char *function) {
    TexturedQuad *quad = static_cast<TexturedQuad *>(readHandle(ctx, index, ScriptObjectKind::TexturedQuad, function));
    if (!quad) {
        return nullptr;
    }
    // The textures belong to images, framebuffers and the spectrum, which can go
    // before the quad does; a quad that shows one of them no more is not drawn.
    if (const Material *material = quad->getMaterial()) {
        // Each entry pairs a texture unit with its texture. An empty unit is skipped. A single
        // texture the registry no longer counts as a live Texture refuses the whole quad, and the
        // ERROR names that unit.
        for (const auto &unitTexture : material->getTextures()) {
            if (unitTexture.second &&
                !ScriptObjectRegistry::getInstance().isAlive(unitTexture.second, ScriptObjectKind::Texture)) {
                logger(__FILE__, function, __LINE__, LOG_LEVEL_ERROR,
                       "Textured quad shows a texture that no longer exists. quad:%p, unit:%u",
                       static_cast<void *>(quad), unitTexture.first);
                return nullptr;
            }
        }
    }
    // The quad is held only after every check has passed, so a refused quad never becomes held by
    // the running script.
    ScriptBindingState::getInstance().scriptTextures.hold(quad, ScriptHolderScope::current());
    return quad;
}

Fbo *readScriptFbo(duk_context *ctx, duk_idx_t index, const char *function) {
    return static_cast<Fbo *>(readHandle(ctx, index, ScriptObjectKind::Fbo, function));
}

const char *readScriptName(duk_context *ctx, duk_idx_t index, const char *function) {
    const char *name = readText(ctx, index);
    // A null here means the argument was not text. The null is passed back so the caller picks its
    // own fallback; loadScriptImage pushes an empty object.
    if (!name) {
        logger(__FILE__, function, __LINE__, LOG_LEVEL_ERROR, "Script passed a %s where a name is expected. argument:%d",
               typeName(ctx, index), static_cast<int>(index));
    }
    return name;
}

bool readScriptNumbers(duk_context *ctx, duk_idx_t first, int count, double *values, const char *function) {
    for (int i = 0; i < count; i++) {
        const duk_idx_t index = first + i;
        // Reading stops at the first non-number, so `values` may be partly filled when false is
        // returned. For example, with count 3 from first 1 and a string at 2, values[0] is set and
        // the ERROR names argument:2.
        if (!duk_is_number(ctx, index)) {
            logger(__FILE__, function, __LINE__, LOG_LEVEL_ERROR,
                   "Script passed a %s where a number is expected. argument:%d", typeName(ctx, index),
                   static_cast<int>(index));
            return false;
        }
        values[i] = duk_get_number(ctx, index);
    }
    return true;
}

void pushTextureObject(duk_context *ctx, TexturedQuad *quad) {
    pushPointerObject(ctx, quad);
    duk_push_number(ctx, quad->getWidth());
    duk_put_prop_string(ctx, -2, "width");
    duk_push_number(ctx, quad->getHeight());
    duk_put_prop_string(ctx, -2, "height");
    // The id is 0 when unit 0 holds no texture or holds one that is not an OpenGL texture, because
    // the dynamic_cast then gives null.
    const TextureOpenGl *texture = dynamic_cast<const TextureOpenGl *>(quad->getTexture(0));
    duk_push_uint(ctx, texture ? texture->getId() : 0);
    duk_put_prop_string(ctx, -2, "id");
}

bool adoptScriptQuad(TexturedQuad *quad) {
    // init runs before ownership passes to the shared_ptr. The quad is added to scriptTextures
    // whatever init returns, so after this call the caller must not delete it.
    const bool generated = quad->init();
    ScriptBindingState::getInstance().scriptTextures.add(std::shared_ptr<TexturedQuad>(quad),
                                                         ScriptHolderScope::current());
    return generated;
}
