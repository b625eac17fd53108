// Program life cycle on OpenGL: create, attach (filling missing stages with the default
// shaders), link and detach again, free; and the process-wide bind stack whose empty
// state means the default program.
#include "graphics/ShaderProgramOpenGl.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/GlCheck.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/ShaderOpenGl.h"
#include "profiler/Profiler.h"

#include <algorithm>
#include <vector>

// Process-wide stack shared by every program; its back is the current program. unbind pops
// whatever is on top, not necessarily the caller, and a program bound twice appears twice.
std::vector<ShaderProgramOpenGl *> ShaderProgramOpenGl::bindStack;
// Set by link when the program's name equals the configured default name, and cleared by free and
// the destructor. While the stack is empty, its id is the one made current.
ShaderProgramOpenGl *ShaderProgramOpenGl::defaultProgram = nullptr;

namespace {

const char *const DEFAULT_VERTEX_SHADER = "_embedded/default.vs";
const char *const DEFAULT_FRAGMENT_SHADER = "_embedded/default.fs";

}  // namespace

// Forwards to the OpenGL side, so drawing code only needs the base class to re-apply the current
// program.
void ShaderProgram::useCurrentBind() {
    ShaderProgramOpenGl::useCurrentBind();
}

ShaderProgramOpenGl *ShaderProgramOpenGl::newInstance(const std::string &name) {
    return new ShaderProgramOpenGl(name);
}

ShaderProgramOpenGl::ShaderProgramOpenGl(const std::string &name) : ShaderProgram(name) {}

// free runs first, while programId is still valid, so a current program is popped or replaced in
// OpenGL before its object is deleted.
ShaderProgramOpenGl::~ShaderProgramOpenGl() {
    free();
    // A deleted program must not stay reachable from the bind stack or the default.
    bindStack.erase(std::remove(bindStack.begin(), bindStack.end(), this), bindStack.end());
    if (defaultProgram == this) {
        defaultProgram = nullptr;
    }
    // Each shader forgets this program, so deleting a shader later does not call removeShader on a
    // destroyed program.
    for (ShaderOpenGl *shader : shaders) {
        shader->removeShaderProgram(this);
    }
}

// Only compiled OpenGL shaders are accepted. The link goes both ways: the shader records the
// program so that its own deletion can call removeShader. Duplicates are not checked, so adding
// the same shader twice stores two entries.
bool ShaderProgramOpenGl::addShader(Shader *shader) {
    auto *glShader = dynamic_cast<ShaderOpenGl *>(shader);
    if (glShader == nullptr) {
        LOG_ERROR("Can't add non-compiled shader. program:'%s', shader:'%p'", getName().c_str(),
                  static_cast<void *>(shader));
        return false;
    }
    glShader->addShaderProgram(this);
    shaders.push_back(glShader);
    return true;
}

// Erase-remove drops every entry equal to the pointer, so a shader added twice goes at once. The
// shader side is not touched, because the caller is the shader being deleted.
bool ShaderProgramOpenGl::removeShader(Shader *shader) {
    auto end = std::remove(shaders.begin(), shaders.end(), shader);
    bool removed = end != shaders.end();
    shaders.erase(end, shaders.end());
    return removed;
}

// Freeing first means each link works on a new program object. The old id, its uniform table and
// its default status all go.
bool ShaderProgramOpenGl::generate() {
    PROFILER_BLOCK("ShaderProgramOpenGl::generate");
    free();
    programId = glCreateProgram();
    if (programId == 0) {
        GraphicsOpenGl::getInstance().handleErrors();
        LOG_ERROR("Could not create shader program. program:'%s'", getName().c_str());
        return false;
    }
    return true;
}

bool ShaderProgramOpenGl::attach() {
    PROFILER_BLOCK("ShaderProgramOpenGl::attach");
    // generate must have succeeded first; id 0 means there is no object to attach to.
    if (programId == 0) {
        LOG_ERROR("Program ID invalid. program:'%s', programId:%d", getName().c_str(), programId);
        return false;
    }
    // Stages are detected from the shaders themselves. A missing stage is filled through
    // addShader, so the default shader stays in the list and later links find both stages present.
    // If the manager returns nothing, addShader logs and the stage stays missing.
    bool hasVertex = false;
    bool hasFragment = false;
    for (ShaderOpenGl *shader : shaders) {
        GLenum type = shader->determineShaderType();
        hasVertex = hasVertex || type == GL_VERTEX_SHADER;
        hasFragment = hasFragment || type == GL_FRAGMENT_SHADER;
    }
    MemoryManager<Shader> &shaderManager = MemoryManager<Shader>::getInstance();
    if (!hasVertex) {
        addShader(shaderManager.getResource(DEFAULT_VERTEX_SHADER, true));
    }
    if (!hasFragment) {
        addShader(shaderManager.getResource(DEFAULT_FRAGMENT_SHADER, true));
    }

    // Every shader is tried even after a failure, so the log lists all problems at once; any
    // failure makes the result false.
    bool result = true;
    for (ShaderOpenGl *shader : shaders) {
        if (shader == nullptr || shader->getId() == 0) {
            LOG_ERROR("Can't attach shader. program:'%s', shaderFile:'%s' shader:'%p', shaderId:%u", getName().c_str(),
                      shader != nullptr ? shader->getFilePath().c_str() : "N/A", static_cast<void *>(shader),
                      shader != nullptr ? shader->getId() : 0);
            result = false;
        } else if (!GL_CHECK(glAttachShader(programId, shader->getId()))) {
            LOG_ERROR("Could not attach shader to program. program:'%s', shader:'%s'", getName().c_str(),
                      shader->getFilePath().c_str());
            result = false;
        } else {
            LOG_TRACE("Attached shader to program. program:'%s', shader:'%s'", getName().c_str(),
                      shader->getFilePath().c_str());
        }
    }

    // OpenGL's own count is the final check and overrides result. Example: three shaders, one with
    // id 0, gives 2 attached against 3 expected, so attach returns false.
    GLint attached = 0;
    glGetProgramiv(programId, GL_ATTACHED_SHADERS, &attached);
    if (attached != static_cast<GLint>(shaders.size())) {
        LOG_WARNING("Program expected to have %d attached shaders but only %d were attached. program:'%s', "
                    "programId:%d",
                    static_cast<int>(shaders.size()), attached, getName().c_str(), programId);
        return false;
    }
    return result;
}

// Shaders only need to stay attached during the link. Detaching afterwards lets a shader object be
// deleted independently of the program.
bool ShaderProgramOpenGl::detach() {
    PROFILER_BLOCK("ShaderProgramOpenGl::detach");
    if (programId == 0) {
        LOG_ERROR("Program ID invalid. program:'%s'", getName().c_str());
        return false;
    }
    bool result = true;
    for (ShaderOpenGl *shader : shaders) {
        if (shader == nullptr || shader->getId() == 0) {
            LOG_ERROR("Can't detach shader. program:'%s', shader:'%p'", getName().c_str(),
                      static_cast<void *>(shader));
            result = false;
        } else if (!GL_CHECK(glDetachShader(programId, shader->getId()))) {
            LOG_ERROR("Could not detach shader from program. program:'%s', shader:'%s'", getName().c_str(),
                      shader->getFilePath().c_str());
            result = false;
        } else {
            LOG_TRACE("Detached shader from program. program:'%s', shader:'%s'", getName().c_str(),
                      shader->getFilePath().c_str());
        }
    }
    return result;
}

// Two separate checks. Pending OpenGL errors reported by handleErrors make the result false even
// when the link status is true. A false link status returns false after logging the info log.
bool ShaderProgramOpenGl::checkLinkStatus() {
    bool result = true;
    if (GraphicsOpenGl::getInstance().handleErrors()) {
        LOG_ERROR("Could not link shader program. program:'%s', programId:%d", getName().c_str(), programId);
        result = false;
    }
    GLint status = GL_FALSE;
    glGetProgramiv(programId, GL_LINK_STATUS, &status);
    if (status != GL_FALSE) {
        return result;
    }
    GLint logLength = 0;
    glGetProgramiv(programId, GL_INFO_LOG_LENGTH, &logLength);
    // The buffer is one larger than the reported length and zero-filled, so it stays terminated. A
    // zero or negative length logs an empty string.
    std::vector<char> log(static_cast<size_t>(std::max(logLength, 0)) + 1, '\0');
    if (logLength > 0) {
        glGetProgramInfoLog(programId, logLength, nullptr, log.data());
    }
    LOG_ERROR("Failed to successfully link shader program. program:'%s', programId:%d, log: %s", getName().c_str(),
              programId, log.data());
    return false;
}

// The order is generate, attach, glLinkProgram, checkLinkStatus, detach, determineUniforms. linked
// is reset first, so any early return leaves isLinked false.
bool ShaderProgramOpenGl::link() {
    PROFILER_BLOCK("ShaderProgramOpenGl::link");
    linked = false;
    // On the stack it is unbound and bound again; as the default program under an
    // empty stack it is only made current again, so the stack stays as it was.
    const bool current = programId != 0 && getCurrentBindId() == programId;
    const bool onStack = current && !bindStack.empty() && bindStack.back() == this;
    if (onStack) {
        unbind();
    }
    // Returns without rebinding, so an earlier unbind stays in effect.
    if (!generate() || !attach()) {
        return false;
    }
    glLinkProgram(programId);
    linked = checkLinkStatus();
    // Runs whether or not the link succeeded; its own result is not used.
    detach();
    if (!linked) {
        return false;
    }
    LOG_INFO("Linked program. program:'%s', programId:%d, shaders:%d", getName().c_str(), programId,
             static_cast<int>(shaders.size()));
    determineUniforms();
    // Default status is decided by name on every successful link, because free cleared it during
    // generate.
    if (defaultProgram != this && getName() == DemoSettings::getInstance().graphics.shaderProgramDefault) {
        defaultProgram = this;
    }
    if (onStack) {
        bind();
    } else if (current) {
        useCurrentBind();
    }
    return true;
}

// Repeated calls do nothing once the id is 0.
void ShaderProgramOpenGl::free() {
    PROFILER_BLOCK("ShaderProgramOpenGl::free");
    if (programId == 0) {
        return;
    }
    LOG_DEBUG("Freeing shader program. program:'%s', programId:%d", getName().c_str(), programId);
    const bool current = getCurrentBindId() == programId;
    if (defaultProgram == this) {
        defaultProgram = nullptr;
    }
    // The table's locations belong to the program object that goes away here.
    uniformFunctions.clear();
    // Without a running graphics system, only the id is forgotten and no OpenGL call is made.
    if (!GraphicsOpenGl::getInstance().isRunning()) {
        programId = 0;
        return;
    }
    // Not on top but current means this is the default under an empty stack. defaultProgram is
    // already null at this point, so getCurrentBindId gives 0 and no program stays in use.
    if (current) {
        if (!bindStack.empty() && bindStack.back() == this) {
            unbind();
        } else {
            glUseProgram(getCurrentBindId());
        }
    }
    if (!GL_CHECK(glDeleteProgram(programId))) {
        LOG_ERROR("Could not free shader program. program:'%s'", getName().c_str());
    }
    programId = 0;
}

// Pushes even when this program is already on the stack, so each bind needs its own unbind. The
// uniforms are set after glUseProgram because glUniform writes to the program in use.
void ShaderProgramOpenGl::bind() {
    PROFILER_BLOCK("ShaderProgramOpenGl::bind");
    bindStack.push_back(this);
    LOG_TRACE("Binding shader program. program:'%s', programId:%d", getName().c_str(), programId);
    glUseProgram(programId);
    assignUniforms();
}

// Ignores which program it is called on. With an empty stack, it makes the default program, or 0,
// current again.
void ShaderProgramOpenGl::unbind() {
    PROFILER_BLOCK("ShaderProgramOpenGl::unbind");
    // Unbinding more often than binding must not empty a stack that is not there.
    if (!bindStack.empty()) {
        bindStack.pop_back();
    }
    GLuint newId = getCurrentBindId();
    LOG_TRACE("Un/rebinding shader program. oldProgram:'%s', oldProgramId:%d, newProgramId:%d", getName().c_str(),
              programId, newId);
    glUseProgram(newId);
}

GLuint ShaderProgramOpenGl::getCurrentBindId() {
    if (!bindStack.empty()) {
        return bindStack.back()->programId;
    }
    return defaultProgram != nullptr ? defaultProgram->programId : 0;
}

// Re-applies the uniforms as well, because their functions read values such as matrices and time
// that change between draws.
void ShaderProgramOpenGl::useCurrentBind() {
    ShaderProgramOpenGl *current = !bindStack.empty() ? bindStack.back() : defaultProgram;
    if (current == nullptr) {
        LOG_WARNING("Shader program is empty");
        return;
    }
    glUseProgram(current->programId);
    current->assignUniforms();
}

// Static: it asks the current program, which may not be the program the caller has in mind.
GLint ShaderProgramOpenGl::getUniformLocation(const std::string &uniformName) {
    GLuint id = getCurrentBindId();
    if (id == 0) {
        LOG_WARNING("Requested uniform '%s' but no shader is bind!", uniformName.c_str());
        return -1;
    }
    return glGetUniformLocation(id, uniformName.c_str());
}

// Only works on a linked program. The buffer holds the longest name including its terminator, with
// at least one byte; the returned length excludes the terminator.
void ShaderProgramOpenGl::forEachActiveUniform(
    const std::function<bool(const std::string &name, GLenum type)> &visit) const {
    GLint count = 0;
    glGetProgramiv(programId, GL_ACTIVE_UNIFORMS, &count);
    GLint maxLength = 0;
    glGetProgramiv(programId, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<char> nameBuffer(static_cast<size_t>(std::max(maxLength, 1)));
    for (GLint i = 0; i < count; i++) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(programId, static_cast<GLuint>(i), static_cast<GLsizei>(nameBuffer.size()), &length, &size,
                           &type, nameBuffer.data());
        if (!visit(std::string(nameBuffer.data(), static_cast<size_t>(length)), type)) {
            return;
        }
    }
}

// Only active uniforms are seen, so one the linker removed as unused reports false. The scan stops
// at the first match, and a program without an id reports false.
bool ShaderProgramOpenGl::containsUniform(const std::string &uniformName) {
    PROFILER_BLOCK("ShaderProgramOpenGl::containsUniform");
    if (programId == 0) {
        return false;
    }
    bool found = false;
    forEachActiveUniform([&](const std::string &name, GLenum) {
        found = name == uniformName;
        return !found;
    });
    return found;
}
