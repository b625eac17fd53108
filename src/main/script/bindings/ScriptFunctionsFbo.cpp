// The framebuffer functions: a framebuffer by name with a quad of its colour texture,
// binding it as the target and its textures for sampling, its size, and clearing the
// bound target. Each takes the framebuffer as the "ptr" of a framebuffer object and
// does nothing for none or for one that is gone.
#include "script/bindings/ScriptFunctionTable.h"

#include "Logger.h"
#include "graphics/FboOpenGl.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/TexturedQuad.h"
#include "io/MemoryManager.h"
#include "script/bindings/ScriptArguments.h"
#include "script/bindings/ScriptTextureObjects.h"

namespace {

duk_ret_t duk_fboInit(duk_context *ctx) {
    const char *name = readScriptName(ctx, 0, __func__);
    Fbo *fbo = name ? MemoryManager<Fbo>::getInstance().getResource(name, false) : nullptr;
    if (!fbo) {
        duk_push_object(ctx);
        return 1;
    }
    if (!fbo->getColorTexture()) {
        fbo->generate();
    }
    TexturedQuad *quad = TexturedQuad::newInstance(fbo, nullptr);
    if (!quad) {
        LOG_WARNING("Textured quad should not be NULL! fbo:%s", fbo->getName().c_str());
        duk_push_object(ctx);
        return 1;
    }
    const bool generated = adoptScriptQuad(quad);
    pushPointerObject(ctx, fbo);
    if (generated) {
        pushTextureObject(ctx, quad);
    } else {
        duk_push_object(ctx);
    }
    duk_put_prop_string(ctx, -2, "color");
    return 1;
}

// Called without any argument these only warn, in the words scripts have long seen.
duk_ret_t duk_fboBind(duk_context *ctx) {
    if (duk_get_top(ctx) == 0) {
        LOG_WARNING("CAN'T UNBIND FBO");
        return 0;
    }
    if (Fbo *fbo = readScriptFbo(ctx, 0, __func__)) {
        fbo->bind();
    }
    return 0;
}

duk_ret_t duk_fboUnbind(duk_context *ctx) {
    if (Fbo *fbo = readScriptFbo(ctx, 0, __func__)) {
        fbo->unbind();
    }
    return 0;
}

duk_ret_t duk_fboBindTextures(duk_context *ctx) {
    if (duk_get_top(ctx) == 0) {
        LOG_WARNING("CAN'T UNBIND FBO TEXTURES");
        return 0;
    }
    if (Fbo *fbo = readScriptFbo(ctx, 0, __func__)) {
        fbo->textureBind();
    }
    return 0;
}

duk_ret_t duk_fboUnbindTextures(duk_context *ctx) {
    if (Fbo *fbo = readScriptFbo(ctx, 0, __func__)) {
        fbo->textureUnbind();
    }
    return 0;
}

duk_ret_t duk_fboGetWidth(duk_context *ctx) {
    Fbo *fbo = readScriptFbo(ctx, 0, __func__);
    duk_push_uint(ctx, fbo ? fbo->getWidth() : 0);
    return 1;
}

duk_ret_t duk_fboGetHeight(duk_context *ctx) {
    Fbo *fbo = readScriptFbo(ctx, 0, __func__);
    duk_push_uint(ctx, fbo ? fbo->getHeight() : 0);
    return 1;
}

// 1 when the framebuffer can be drawn into, 0 when not: one fboInit could not finish
// is generated now, and a generated one has its completeness checked.
duk_ret_t duk_fboGenerateFramebuffer(duk_context *ctx) {
    FboOpenGl *fbo = dynamic_cast<FboOpenGl *>(readScriptFbo(ctx, 0, __func__));
    bool complete = false;
    if (fbo && fbo->getFramebufferId() == 0) {
        complete = fbo->generate();
    } else if (fbo) {
        fbo->bind();
        complete = fbo->checkFramebufferStatus() == GL_FRAMEBUFFER_COMPLETE;
        fbo->unbind();
    }
    if (fbo && !complete) {
        LOG_ERROR("Framebuffer can't be drawn into. fbo:'%s'", fbo->getName().c_str());
    }
    duk_push_int(ctx, complete ? 1 : 0);
    return 1;
}

duk_ret_t duk_fboUpdateViewport(duk_context *) {
    GraphicsOpenGl::getInstance().clear();
    return 0;
}

const ScriptFunctionRow FBO_ROWS[] = {
    {"fboInit", duk_fboInit, 1},
    {"fboBind", duk_fboBind, DUK_VARARGS},
    {"fboUnbind", duk_fboUnbind, 1},
    {"fboGenerateFramebuffer", duk_fboGenerateFramebuffer, 1},
    {"fboGetWidth", duk_fboGetWidth, 1},
    {"fboGetHeight", duk_fboGetHeight, 1},
    {"fboUpdateViewport", duk_fboUpdateViewport, DUK_VARARGS},
    {"fboBindTextures", duk_fboBindTextures, DUK_VARARGS},
    {"fboUnbindTextures", duk_fboUnbindTextures, 1},
};

}  // namespace

const ScriptFunctionList FBO_FUNCTIONS = makeScriptFunctionList(FBO_ROWS);
