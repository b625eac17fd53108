// Readers for the engine objects that scripts hand back as pointers, so that one-line
// bindings can take a Mesh *, a Model * and so on directly. A stale or wrong pointer
// reads null with an ERROR in the binding's name; the binding then does nothing.
#pragma once

#include "script/bindings/ScriptCall.h"
#include "script/bindings/ScriptTextureObjects.h"

class Mesh;
class Model;
class ShaderProgram;
class TexturedQuad;

template <class T, ScriptObjectKind KIND> struct ScriptEngineObjectArgument {
    static T *read(duk_context *ctx, duk_idx_t index, const char *function) {
        return readEngineObject<T>(ctx, index, KIND, function);
    }
};

template <> struct ScriptArgument<Mesh *> : ScriptEngineObjectArgument<Mesh, ScriptObjectKind::Mesh> {};
template <> struct ScriptArgument<Model *> : ScriptEngineObjectArgument<Model, ScriptObjectKind::Model> {};
template <>
struct ScriptArgument<ShaderProgram *> : ScriptEngineObjectArgument<ShaderProgram, ScriptObjectKind::ShaderProgram> {};
// A quad is also refused when a texture it shows is gone, and is held by the calling script.
template <> struct ScriptArgument<TexturedQuad *> {
    static TexturedQuad *read(duk_context *ctx, duk_idx_t index, const char *function) {
        return readScriptQuad(ctx, index, function);
    }
};
