// Finding a compiled-in script's bytecode in the table the build generated.
#include "script/ScriptBytecode.h"

const EmbeddedScriptBytecode *findScriptBytecode(const std::string &fileName, const char *source, size_t length) {
    for (size_t i = 0; i < EMBEDDED_SCRIPT_BYTECODE_COUNT; i++) {
        const EmbeddedScriptBytecode &entry = EMBEDDED_SCRIPT_BYTECODE[i];
        if (fileName == entry.fileName) {
            return source && scriptSourceDigest(source, length) == entry.sourceDigest ? &entry : nullptr;
        }
    }
    return nullptr;
}
