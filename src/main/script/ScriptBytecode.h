// The compiled form of the compiled-in library scripts. Duktape compiles the library's
// 120 KB of source in about 12 ms at every start; loading the same functions from
// their bytecode takes well under one. The bytecode is made when the program is built
// (src/tools/EmbedScriptBytecode.cpp), by this file's compile step and by the
// interpreter compiled into the program, and is used only for the very text it was
// made from.
#pragma once

#include <duktape.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct EmbeddedScriptBytecode {
    // The script's name as errors and stack traces give it ("_embedded/Core.js").
    const char *fileName;
    // Of the text the bytecode was compiled from.
    uint64_t sourceDigest;
    const unsigned char *data;
    size_t size;
};

// Compiles a script's text as the engine evaluates it (eval code named fileName) and
// dumps the function. False, with the compiler's message in error, when it does not
// compile.
bool compileScriptBytecode(duk_context *ctx, const char *source, size_t length, const std::string &fileName,
                           std::vector<unsigned char> &bytecode, std::string &error);

// FNV-1a, 64 bits: tells the text a script has now from the one its bytecode is of.
uint64_t scriptSourceDigest(const char *data, size_t size);

// The compiled form of the compiled-in script named fileName, or null when there is
// none or the text differs from the one it was compiled from.
const EmbeddedScriptBytecode *findScriptBytecode(const std::string &fileName, const char *source, size_t length);

// Pushes the function the bytecode holds. Bytecode is not validated by the interpreter:
// only the program's own, matched by findScriptBytecode, may come here.
bool pushScriptBytecode(duk_context *ctx, const EmbeddedScriptBytecode &bytecode);

// Generated at build time: every compiled-in script's bytecode, and their count.
extern const EmbeddedScriptBytecode EMBEDDED_SCRIPT_BYTECODE[];
extern const size_t EMBEDDED_SCRIPT_BYTECODE_COUNT;
