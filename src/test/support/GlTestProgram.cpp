/*
 * Builds a small GLSL 3.3 program from embedded sources and wraps its uniforms, alongside two free
 * helpers that read texture state. The vertex stage transforms position by mvp and passes the
 * texture coordinate and colour through. The fragment stage multiplies tint by the sampled texture
 * (or white) and by the vertex colour (or white). After a successful link the constructor leaves
 * the program current with an identity mvp, a white tint, texturing off and texture0 on unit 0.
 * Each setter looks its uniform up by name and writes to the program in use, so use() must come
 * first.
 */
#include "GlTestProgram.h"

namespace {

const char *vertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texCoord;
layout(location = 3) in vec4 color;
uniform mat4 mvp;
out vec2 uv;
out vec4 vertexColor;
void main() {
    uv = texCoord;
    vertexColor = color;
    gl_Position = mvp * vec4(position, 1.0);
}
)";

const char *fragmentSource = R"(#version 330 core
in vec2 uv;
in vec4 vertexColor;
uniform sampler2D texture0;
uniform vec4 tint;
uniform bool useTexture;
uniform bool enableVertexColor;
out vec4 fragColor;
void main() {
    vec4 base = useTexture ? texture(texture0, uv) : vec4(1.0);
    fragColor = tint * base * (enableVertexColor ? vertexColor : vec4(1.0));
}
)";

// Compile errors are not checked here; a failed stage shows up as a failed link in the
// constructor.
GLuint compile(GLenum type, const char *source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

GlTestProgram::GlTestProgram() {
    id = glCreateProgram();
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    glAttachShader(id, vertex);
    glAttachShader(id, fragment);
    glLinkProgram(id);
    // Deleting the shaders after linking only flags them; they are freed together with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint status = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &status);
    linked = status != 0;
    if (linked) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        use();
        setMvp(identity);
        setTint(1, 1, 1, 1);
        setUseTexture(false);
        // enableVertexColor is not set here, so it keeps the 0 it has after linking until
        // something else writes it.
        glUniform1i(glGetUniformLocation(id, "texture0"), 0);
    }
}

GlTestProgram::~GlTestProgram() {
    glUseProgram(0);
    glDeleteProgram(id);
}

void GlTestProgram::use() const { glUseProgram(id); }

void GlTestProgram::setMvp(const float *matrix) const {
    glUniformMatrix4fv(glGetUniformLocation(id, "mvp"), 1, GL_FALSE, matrix);
}

void GlTestProgram::setTint(float r, float g, float b, float a) const {
    glUniform4f(glGetUniformLocation(id, "tint"), r, g, b, a);
}

void GlTestProgram::setUseTexture(bool use) const { glUniform1i(glGetUniformLocation(id, "useTexture"), use ? 1 : 0); }

GLint GlTestProgram::getEnableVertexColor() const {
    GLint value = -1;
    glGetUniformiv(id, glGetUniformLocation(id, "enableVertexColor"), &value);
    return value;
}

std::vector<uint8_t> readTexturePixels(GLuint texture, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The alignment is set to 4, the GL default, rather than to whatever it was before.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Rebinding the earlier texture leaves the caller's binding on the active unit unchanged.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return pixels;
}

GLint boundTexture(uint32_t unit, GLenum binding) {
    GLint name = -1;
    // Units are offsets from GL_TEXTURE0, so unit 2 selects GL_TEXTURE2.
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetIntegerv(binding, &name);
    glActiveTexture(GL_TEXTURE0);
    return name;
}
