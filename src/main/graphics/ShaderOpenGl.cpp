// Shader loading: stage by extension, Shadertoy detection and header, compilation with
// its log, relinking of the programs, and the single-step roll-back on any failure.
// The file's versions are the demo maker's texts; the header is put in front of a copy
// for the compiler, with a "#line" that keeps reported lines those of the file.
// Validation by the external tool lives in ShaderValidation.cpp.
#include "graphics/ShaderOpenGl.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/GlCheck.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/ShaderProgram.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <regex>

namespace {

struct ShaderStage {
    const char *extension;
    GLenum type;
    const char *validatorWord;
};

const ShaderStage SHADER_STAGES[] = {
    {"vs", GL_VERTEX_SHADER, "vert"},
    {"fs", GL_FRAGMENT_SHADER, "frag"},
    {"gs", GL_GEOMETRY_SHADER, "geom"},
};

const ShaderStage *findStage(const std::string &extension) {
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const ShaderStage &stage : SHADER_STAGES) {
        if (lower == stage.extension) {
            return &stage;
        }
    }
    return nullptr;
}

const std::regex &shadertoyEntryPoint() {
    static const std::regex pattern(
        R"(\s*void\s+mainImage\s*\(\s*out\s+vec4\s+fragColor\s*,\s*in\s+vec2\s+fragCoord\s*\)\s*(?!;))",
        std::regex::ECMAScript);
    return pattern;
}

const std::regex &ordinaryEntryPoint() {
    static const std::regex pattern(R"(\s*void\s+main\s*\(\s*\)\s*)", std::regex::ECMAScript);
    return pattern;
}

const char *const SHADERTOY_HEADER = "_embedded/shadertoyBootstrap.fs.part";

}  // namespace

ShaderOpenGl *ShaderOpenGl::newInstance(const std::string &path) {
    ShaderOpenGl *shader = new ShaderOpenGl(path);
    if (!shader->isSupported()) {
        delete shader;
        return nullptr;
    }
    return shader;
}

ShaderOpenGl::ShaderOpenGl(const std::string &path) : Shader(path) {
    // A failed reload logs what changed between the working and the broken source.
    setDiffEnabled(true);
}

ShaderOpenGl::~ShaderOpenGl() {
    free();
    // Programs still listing this shader must not reach it after it is gone.
    std::vector<ShaderProgram *> programs;
    programs.swap(shaderPrograms);
    for (ShaderProgram *program : programs) {
        program->removeShader(this);
    }
}

bool ShaderOpenGl::isSupported() const {
    return determineShaderType() != 0;
}

bool ShaderOpenGl::isLoaded() const {
    return getData() != nullptr && shaderId != 0;
}

GLenum ShaderOpenGl::determineShaderType() const {
    const ShaderStage *stage = findStage(getExtension());
    if (stage == nullptr) {
        LOG_WARNING("File extension not recognized. file:'%s'", getFilePath().c_str());
        return 0;
    }
    return stage->type;
}

const char *ShaderOpenGl::getStageWord() const {
    const ShaderStage *stage = findStage(getExtension());
    return stage != nullptr ? stage->validatorWord : "";
}

bool ShaderOpenGl::addShaderProgram(ShaderProgram *program) {
    shaderPrograms.push_back(program);
    return true;
}

bool ShaderOpenGl::removeShaderProgram(ShaderProgram *program) {
    auto entry = std::find(shaderPrograms.begin(), shaderPrograms.end(), program);
    if (entry == shaderPrograms.end()) {
        return false;
    }
    shaderPrograms.erase(entry);
    return true;
}

bool ShaderOpenGl::generate() {
    if (!isSupported()) {
        LOG_ERROR("Could not process shader. File type not supported. file:'%s'", getFilePath().c_str());
        return false;
    }
    free();
    shaderId = glCreateShader(determineShaderType());
    if (shaderId == 0) {
        GraphicsOpenGl::getInstance().handleErrors();
        LOG_ERROR("Could not create shader. file:'%s'", getFilePath().c_str());
        return false;
    }
    return true;
}

void ShaderOpenGl::free() {
    if (shaderId == 0) {
        return;
    }
    // Without a running renderer the context and its objects are gone already.
    if (GraphicsOpenGl::getInstance().isRunning()) {
        LOG_DEBUG("Freeing shader. file:'%s', shaderId:%d", getFilePath().c_str(), shaderId);
        if (!GL_CHECK(glDeleteShader(shaderId))) {
            LOG_ERROR("Could not delete shader. file:'%s'", getFilePath().c_str());
        }
    }
    shaderId = 0;
}

bool ShaderOpenGl::isShadertoyShader() const {
    if (determineShaderType() != GL_FRAGMENT_SHADER || getData() == nullptr) {
        return false;
    }
    const char *source = getData();
    const char *end = source + strlen(source);
    return std::regex_search(source, end, shadertoyEntryPoint()) &&
           !std::regex_search(source, end, ordinaryEntryPoint());
}

std::string ShaderOpenGl::makeShadertoyBootstrap() const {
    LOG_DEBUG("Bootstrapping shader with the Shadertoy header. file:'%s'", getFilePath().c_str());
    File header(SHADERTOY_HEADER);
    if (!header.exists()) {
        LOG_FATAL("Could not find shadertoyBootstrap.fs.part!");
        return "";
    }
    if (!header.load(false)) {
        LOG_FATAL("Could not load Shadertoy header. file:'%s'", header.getFilePath().c_str());
        return "";
    }
    std::string text;
    try {
        text = header.getData();
        if (!text.empty() && text.back() != '\n') {
            text += '\n';
        }
        // The header's "#version" has to come first; after it the line numbers the
        // compiler and the validator report start over at the demo maker's first line.
        text += "#line 1\n";
        text += getData() != nullptr ? getData() : "";
    } catch (const std::bad_alloc &) {
        LOG_FATAL("Out of memory in shader bootstrapping");
        return "";
    }
    return text;
}

std::string ShaderOpenGl::getCompileText() const {
    if (isShadertoyShader()) {
        return makeShadertoyBootstrap();
    }
    return getData() != nullptr ? getData() : "";
}

bool ShaderOpenGl::checkCompileStatus() {
    bool result = true;
    if (GraphicsOpenGl::getInstance().handleErrors()) {
        LOG_ERROR("Error in shader. shaderId:%d, file:'%s', length:%d", shaderId, getFilePath().c_str(),
                  static_cast<int>(getFileSize()));
        result = false;
    }
    GLint logLength = 0;
    glGetShaderiv(shaderId, GL_INFO_LOG_LENGTH, &logLength);
    std::vector<char> log(static_cast<size_t>(std::max(logLength, 0)) + 1, '\0');
    if (logLength > 0) {
        glGetShaderInfoLog(shaderId, logLength, nullptr, log.data());
    }
    GLint status = GL_FALSE;
    glGetShaderiv(shaderId, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        LOG_ERROR("Failed to successfully compile shader. shaderId:%d, file:'%s', log: %s", shaderId,
                  getFilePath().c_str(), log.data());
        return false;
    }
    if (getEmbeddedResource() != nullptr) {
        LOG_DEBUG("Compiled shader. shaderId:%d, file:'%s', log: %s", shaderId, getFilePath().c_str(), log.data());
    } else {
        LOG_INFO("Compiled shader. shaderId:%d, file:'%s', log: %s", shaderId, getFilePath().c_str(), log.data());
    }
    return result;
}

bool ShaderOpenGl::load(bool rollback) {
    setLastLoaded(getLastModified());
    if (!isFile()) {
        LOG_ERROR("Not a file. file:'%s'", getFilePath().c_str());
        return false;
    }
    if (!isSupported()) {
        LOG_ERROR("File type not supported. file:'%s'", getFilePath().c_str());
        return false;
    }
    if (!loadRaw(rollback ? 1 : 0)) {
        return false;
    }

    // The versions keep the demo maker's text; the header goes in front of a copy. The
    // validator sees the text that is compiled: a Shadertoy shader alone is no complete
    // GLSL program.
    const std::string text = getCompileText();
    // The GL shader exists before the validator speaks: a shader refused by it counts as
    // loaded (and in error) like one that does not compile, so the watcher reloads it
    // once its file is fixed.
    generate();
    if (GuiSettings::getInstance().tool && !validate(text)) {
        setError(true);
        return failLoad(rollback);
    }

    const char *source = text.c_str();
    if (!GL_CHECK(glShaderSource(shaderId, 1, &source, nullptr))) {
        LOG_ERROR("Invalid shader source. file:'%s', length:%d", getFilePath().c_str(),
                  static_cast<int>(getFileSize()));
        return failLoad(rollback);
    }
    glCompileShader(shaderId);
    bool compiled = checkCompileStatus();
    setError(!compiled);
    if (!compiled) {
        return failLoad(rollback);
    }

    // Linking may add default shaders to a program, never to this list; a copy keeps
    // the walk safe all the same.
    const std::vector<ShaderProgram *> programs = shaderPrograms;
    for (ShaderProgram *program : programs) {
        if (!program->link() && !rollback) {
            return failLoad(rollback);
        }
    }
    return true;
}

bool ShaderOpenGl::failLoad(bool rollback) {
    compareFiles();
    if (rollback) {
        return false;
    }
    return load(true);
}
