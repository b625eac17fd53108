// Build step: compiles the compiled-in library scripts to Duktape bytecode and writes
// the C++ source of the table the engine loads them from (script/ScriptBytecode.h).
//   EmbedScriptBytecode <output.cpp> <resource directory> <script file name>...
// A script that does not compile fails the build, with the compiler's message.
#include "script/ScriptBytecode.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool readFile(const std::string &path, std::string &text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

void writeBytes(std::ostringstream &out, const std::vector<unsigned char> &bytes) {
    char hex[8];
    for (size_t i = 0; i < bytes.size(); i++) {
        std::snprintf(hex, sizeof(hex), "0x%02x,", bytes[i]);
        out << (i % 24 == 0 ? "\n    " : "") << hex;
    }
}

}  // namespace

int main(int argc, char *argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output.cpp> <resource directory> <script file name>...\n", argv[0]);
        return 2;
    }
    const std::string output = argv[1];
    const std::string directory = argv[2];
    duk_context *ctx = duk_create_heap_default();
    if (!ctx) {
        std::fprintf(stderr, "%s: no script heap\n", argv[0]);
        return 1;
    }
    std::ostringstream blocks;
    std::ostringstream table;
    int failures = 0;
    for (int i = 3; i < argc; i++) {
        const std::string name = argv[i];
        const std::string fileName = "_embedded/" + name;
        std::string source;
        if (!readFile(directory + "/" + name, source)) {
            std::fprintf(stderr, "%s: cannot read %s/%s\n", argv[0], directory.c_str(), name.c_str());
            failures++;
            continue;
        }
        std::vector<unsigned char> bytecode;
        std::string error;
        if (!compileScriptBytecode(ctx, source.data(), source.size(), fileName, bytecode, error)) {
            std::fprintf(stderr, "%s: %s does not compile: %s\n", argv[0], fileName.c_str(), error.c_str());
            failures++;
            continue;
        }
        blocks << "// " << fileName << "\nconst unsigned char bytecode" << i << "[] = {";
        writeBytes(blocks, bytecode);
        blocks << "\n};\n\n";
        table << "    {\"" << fileName << "\", " << scriptSourceDigest(source.data(), source.size()) << "ull, bytecode"
              << i << ", sizeof(bytecode" << i << ")},\n";
    }
    duk_destroy_heap(ctx);
    if (failures > 0) {
        return 1;
    }
    std::ostringstream content;
    content << "// Generated at build time by src/tools/EmbedScriptBytecode.cpp from the compiled-in scripts.\n"
            << "// Do not edit.\n#include \"script/ScriptBytecode.h\"\n\nnamespace {\n\n"
            << blocks.str() << "}  // namespace\n\nconst EmbeddedScriptBytecode EMBEDDED_SCRIPT_BYTECODE[] = {\n"
            << table.str() << "};\nconst size_t EMBEDDED_SCRIPT_BYTECODE_COUNT =\n    sizeof(EMBEDDED_SCRIPT_BYTECODE) / "
            << "sizeof(EMBEDDED_SCRIPT_BYTECODE[0]);\n";
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << content.str();
    if (!out.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], output.c_str());
        return 1;
    }
    return 0;
}
