// Compiling a script to bytecode and loading it back, on the interpreter alone: the
// build's bytecode tool links this file without the rest of the engine.
#include "script/ScriptBytecode.h"

#include "script/ScriptText.h"
#include "util/Fnv1a.h"


namespace {

struct DumpRequest {
    std::vector<unsigned char> *bytecode;
};

// [text, fileName] -> [function]; thrown errors are caught by the safe call.
duk_ret_t compileAndDump(duk_context *ctx, void *udata) {
    auto *request = static_cast<DumpRequest *>(udata);
    duk_compile(ctx, DUK_COMPILE_EVAL);
    duk_dump_function(ctx);
    duk_size_t size = 0;
    const auto *data = static_cast<const unsigned char *>(duk_get_buffer_data(ctx, -1, &size));
    request->bytecode->assign(data, data + size);
    return 0;
}

duk_ret_t loadFunction(duk_context *ctx, void *) {
    duk_load_function(ctx);
    return 1;
}

}  // namespace

bool compileScriptBytecode(duk_context *ctx, const char *source, size_t length, const std::string &fileName,
                           std::vector<unsigned char> &bytecode, std::string &error) {
    // The same text the engine's evaluation would compile, under the same name.
    pushScriptText(ctx, source, length);
    duk_push_string(ctx, fileName.c_str());
    DumpRequest request{&bytecode};
    const bool ok = duk_safe_call(ctx, compileAndDump, &request, 2, 1) == DUK_EXEC_SUCCESS;
    if (!ok) {
        error = duk_safe_to_string(ctx, -1);
    }
    duk_pop(ctx);
    return ok;
}

uint64_t scriptSourceDigest(const char *data, size_t size) { return fnv1a64(data, size); }

bool pushScriptBytecode(duk_context *ctx, const EmbeddedScriptBytecode &bytecode) {
    // Read in place: the loader copies what it keeps.
    duk_push_external_buffer(ctx);
    duk_config_buffer(ctx, -1, const_cast<unsigned char *>(bytecode.data), bytecode.size);
    if (duk_safe_call(ctx, loadFunction, nullptr, 1, 1) != DUK_EXEC_SUCCESS) {
        duk_pop(ctx);
        return false;
    }
    return true;
}
