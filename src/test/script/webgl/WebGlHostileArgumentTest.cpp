// Hostile and negative arguments answer as WebGL 2 answers them, on real GL: indexed
// draws past their element buffer and textures past the context's limits are refused
// before GL (where they once ended the program), and negative numbers read modulo 2^32
// as WebIDL reads them, so -1 is an index WebGL refuses or a mask of every bit, and a
// negative byte offset or size is refused. Each row is one call with the error getError
// gives and what it changes, read back with GL: the picture, the bytes and size of a
// buffer, a texture's width, attribute 0, the stencil masks and a uniform buffer range.
// Every row runs in a process of its own, so a call that ends the program fails only
// its own row.
#include "script/webgl/WebGlTestSupport.h"

#include <ostream>

namespace {

// A triangle over the whole target at attribute 0 (three vertices, 24 bytes), a 3-byte
// element buffer, a 4 x 4 2D texture and a 2 x 2 x 2 3D texture bound, and a 32-byte
// uniform buffer bound whole to index 0. Nothing is drawn yet.
const char *const SCENE = R"(
    gl.useProgram(link('layout(location = 0) in vec2 position;' +
                       'void main() { gl_Position = vec4(position, 0.0, 1.0); }', RED));
    gl.bindVertexArray(gl.createVertexArray());
    var vertices = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, vertices);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.vertexAttrib4f(1, 0.25, 0.5, 0.75, 1);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([0, 1, 2]), gl.STATIC_DRAW);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.bindTexture(gl.TEXTURE_3D, gl.createTexture());
    gl.texImage3D(gl.TEXTURE_3D, 0, gl.RGBA8, 2, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    var uniforms = gl.createBuffer();
    gl.bindBuffer(gl.UNIFORM_BUFFER, uniforms);
    gl.bufferData(gl.UNIFORM_BUFFER, 32, gl.DYNAMIC_DRAW);
    gl.bindBufferBase(gl.UNIFORM_BUFFER, 0, uniforms);
)";

// What the calls may change, read with GL.
struct Snapshot {
    int drawn = 0;  // red pixels of the target
    GLint arraySize = 0;
    std::vector<uint8_t> arrayBytes;
    GLint elementSize = 0;
    GLint texture2dWidth = 0;
    GLint texture3dWidth = 0;
    GLint attribute0Enabled = 0;
    GLint attribute0Size = 0;
    GLint attribute0Divisor = 0;
    void *attribute0Pointer = nullptr;
    std::vector<float> attribute0Current;
    GLuint stencilWriteMask = 0;
    GLuint stencilBackWriteMask = 0;
    GLuint stencilValueMask = 0;
    GLuint stencilBackValueMask = 0;
    GLint uniformBinding = 0;
    GLint64 uniformStart = 0;
    GLint64 uniformSize = 0;

    bool operator==(const Snapshot &o) const {
        return drawn == o.drawn && arraySize == o.arraySize && arrayBytes == o.arrayBytes &&
               elementSize == o.elementSize && texture2dWidth == o.texture2dWidth &&
               texture3dWidth == o.texture3dWidth && attribute0Enabled == o.attribute0Enabled &&
               attribute0Size == o.attribute0Size && attribute0Divisor == o.attribute0Divisor &&
               attribute0Pointer == o.attribute0Pointer && attribute0Current == o.attribute0Current &&
               stencilWriteMask == o.stencilWriteMask && stencilBackWriteMask == o.stencilBackWriteMask &&
               stencilValueMask == o.stencilValueMask && stencilBackValueMask == o.stencilBackValueMask &&
               uniformBinding == o.uniformBinding && uniformStart == o.uniformStart && uniformSize == o.uniformSize;
    }
};

std::ostream &operator<<(std::ostream &out, const Snapshot &s) {
    return out << "drawn " << s.drawn << ", array buffer " << s.arraySize << " bytes, element buffer " << s.elementSize
               << " bytes, textures " << s.texture2dWidth << "/" << s.texture3dWidth << ", attribute 0 enabled "
               << s.attribute0Enabled << " size " << s.attribute0Size << " divisor " << s.attribute0Divisor
               << " pointer " << s.attribute0Pointer << " current " << s.attribute0Current[0] << ","
               << s.attribute0Current[3] << ", stencil masks " << std::hex << s.stencilWriteMask << "/"
               << s.stencilBackWriteMask << "/" << s.stencilValueMask << "/" << s.stencilBackValueMask << std::dec
               << ", uniform range " << s.uniformBinding << " " << s.uniformStart << "+" << s.uniformSize;
}

// In 64 bits: the integer query gives a mask of every bit as 2^31 - 1.
GLuint unsignedInteger(GLenum name) {
    GLint64 value = 0;
    glGetInteger64v(name, &value);
    return static_cast<GLuint>(value);
}

Snapshot takeSnapshot(int drawn) {
    Snapshot s;
    s.drawn = drawn;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &s.arraySize);
    s.arrayBytes = arrayBufferBytes(static_cast<size_t>(s.arraySize));
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &s.elementSize);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &s.texture2dWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &s.texture3dWidth);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.attribute0Enabled);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &s.attribute0Size);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &s.attribute0Divisor);
    glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &s.attribute0Pointer);
    s.attribute0Current.assign(4, -1.0f);
    glGetVertexAttribfv(0, GL_CURRENT_VERTEX_ATTRIB, s.attribute0Current.data());
    s.stencilWriteMask = unsignedInteger(GL_STENCIL_WRITEMASK);
    s.stencilBackWriteMask = unsignedInteger(GL_STENCIL_BACK_WRITEMASK);
    s.stencilValueMask = unsignedInteger(GL_STENCIL_VALUE_MASK);
    s.stencilBackValueMask = unsignedInteger(GL_STENCIL_BACK_VALUE_MASK);
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &s.uniformBinding);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_START, 0, &s.uniformStart);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, 0, &s.uniformSize);
    return s;
}

struct HostileCall {
    const char *name;
    const char *setup;  // run before the snapshot
    const char *call;
    GLenum error;
    // What WebGL changes; nothing when null.
    void (*change)(Snapshot &expected);
};

std::ostream &operator<<(std::ostream &out, const HostileCall &call) {
    return out << call.call;
}

constexpr GLuint EVERY_BIT = 0xFFFFFFFFu;

const HostileCall CALLS[] = {
    // Indexed draws past the 3-byte element buffer: WebGL refuses them, GL ended the program.
    {"ElementsOf2To24Bytes", "", "gl.drawElements(gl.TRIANGLES, 16777216, gl.UNSIGNED_BYTE, 0)", GL_INVALID_OPERATION,
     nullptr},
    {"ElementsOfTheLargestCount", "", "gl.drawElements(gl.TRIANGLES, 2147483647, gl.UNSIGNED_BYTE, 0)",
     GL_INVALID_OPERATION, nullptr},
    {"ElementsOf2To16Bytes", "", "gl.drawElements(gl.TRIANGLES, 65536, gl.UNSIGNED_BYTE, 0)", GL_INVALID_OPERATION,
     nullptr},
    {"ElementsOf2To24Shorts", "", "gl.drawElements(gl.TRIANGLES, 16777216, gl.UNSIGNED_SHORT, 0)", GL_INVALID_OPERATION,
     nullptr},
    {"RangeElementsOf2To24Bytes", "", "gl.drawRangeElements(gl.TRIANGLES, 0, 2, 16777216, gl.UNSIGNED_BYTE, 0)",
     GL_INVALID_OPERATION, nullptr},
    {"ElementsInstancedOf2To24Bytes", "", "gl.drawElementsInstanced(gl.TRIANGLES, 16777216, gl.UNSIGNED_BYTE, 0, 1)",
     GL_INVALID_OPERATION, nullptr},
    {"ElementsAnIndexPastTheBuffer", "", "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 1)", GL_INVALID_OPERATION,
     nullptr},
    // The index offset must fall on a whole index, as WebGL has it.
    {"ElementsAtAnOffsetBetweenIndices",
     "gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint16Array([0, 1, 2, 0]), gl.STATIC_DRAW)",
     "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_SHORT, 1)", GL_INVALID_OPERATION, nullptr},
    {"ElementsThatFit", "", "gl.drawElements(gl.TRIANGLES, 3, gl.UNSIGNED_BYTE, 0)", GL_NO_ERROR,
     [](Snapshot &s) { s.drawn = 256; }},
    // Textures past the context's limits: WebGL refuses them, GL ended the program.
    {"TexImage2DOf1e8Texels", "",
     "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 100000000, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)", GL_INVALID_VALUE,
     nullptr},
    {"TexImage2DOf2To25Texels", "",
     "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 33554432, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)", GL_INVALID_VALUE,
     nullptr},
    {"TexImage2DOf2To26Texels", "",
     "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 67108864, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)", GL_INVALID_VALUE,
     nullptr},
    {"TexImage2DOfTheLargestWidth", "",
     "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 2147483647, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)", GL_INVALID_VALUE,
     nullptr},
    {"TexImage2DOf1e8Rows", "",
     "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 100000000, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)", GL_INVALID_VALUE,
     nullptr},
    {"TexImage2DPastTheLevelsLimit", "",
     "gl.texImage2D(gl.TEXTURE_2D, 4, gl.RGBA8, gl.getParameter(gl.MAX_TEXTURE_SIZE), 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, "
     "null)",
     GL_INVALID_VALUE, nullptr},
    {"TexImage3DOf1e8Texels", "",
     "gl.texImage3D(gl.TEXTURE_3D, 0, gl.RGBA8, 100000000, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)", GL_INVALID_VALUE,
     nullptr},
    {"TexImage3DOf1e8Slices", "",
     "gl.texImage3D(gl.TEXTURE_3D, 0, gl.RGBA8, 1, 1, 100000000, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)", GL_INVALID_VALUE,
     nullptr},
    {"CopyTexImage2DOf1e8Texels", "", "gl.copyTexImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 0, 0, 100000000, 1, 0)",
     GL_INVALID_VALUE, nullptr},
    {"TexImage2DThatFits", "", "gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 8, 8, 0, gl.RGBA, gl.UNSIGNED_BYTE, null)",
     GL_NO_ERROR, [](Snapshot &s) { s.texture2dWidth = 8; }},
    // A location of -1 (an attribute the compiler removed) is index 4294967295, which
    // WebGL refuses: attribute 0 stays as it was.
    {"EnableAttributeMinusOne", "gl.disableVertexAttribArray(0)", "gl.enableVertexAttribArray(-1)", GL_INVALID_VALUE,
     nullptr},
    {"DisableAttributeMinusOne", "", "gl.disableVertexAttribArray(-1)", GL_INVALID_VALUE, nullptr},
    {"AttributePointerMinusOne", "", "gl.vertexAttribPointer(-1, 4, gl.FLOAT, false, 0, 8)", GL_INVALID_VALUE, nullptr},
    {"AttributeDivisorMinusOne", "", "gl.vertexAttribDivisor(-1, 1)", GL_INVALID_VALUE, nullptr},
    {"Attribute4fMinusOne", "", "gl.vertexAttrib4f(-1, 9, 9, 9, 9)", GL_INVALID_VALUE, nullptr},
    // Masks of ~0 hold every bit.
    {"StencilMaskOfEveryBit", "gl.stencilMask(0)", "gl.stencilMask(~0)", GL_NO_ERROR,
     [](Snapshot &s) { s.stencilWriteMask = s.stencilBackWriteMask = EVERY_BIT; }},
    {"StencilFuncMaskOfEveryBit", "gl.stencilFunc(gl.ALWAYS, 0, 0)", "gl.stencilFunc(gl.ALWAYS, 1, ~0)", GL_NO_ERROR,
     [](Snapshot &s) { s.stencilValueMask = s.stencilBackValueMask = EVERY_BIT; }},
    {"StencilMaskSeparateOfEveryBit", "gl.stencilMask(0)", "gl.stencilMaskSeparate(gl.BACK, -1)", GL_NO_ERROR,
     [](Snapshot &s) { s.stencilBackWriteMask = EVERY_BIT; }},
    // A clear of every bit names bits that are no buffer.
    {"ClearOfEveryBit", "", "gl.clearColor(1, 0, 0, 1); gl.clear(~0)", GL_INVALID_VALUE, nullptr},
    // Negative byte offsets and sizes are refused, and nothing changes.
    {"BindBufferRangeAtANegativeOffset", "", "gl.bindBufferRange(gl.UNIFORM_BUFFER, 0, uniforms, -256, 16)",
     GL_INVALID_VALUE, nullptr},
    {"BindBufferRangeOfANegativeSize", "", "gl.bindBufferRange(gl.UNIFORM_BUFFER, 0, uniforms, 0, -16)",
     GL_INVALID_VALUE, nullptr},
    {"BufferSubDataAtANegativeOffset", "", "gl.bufferSubData(gl.ARRAY_BUFFER, -4, new Uint8Array([9, 9, 9, 9]))",
     GL_INVALID_VALUE, nullptr},
    {"BufferDataOfANegativeSize", "", "gl.bufferData(gl.ARRAY_BUFFER, -1, gl.STATIC_DRAW)", GL_INVALID_VALUE, nullptr},
    {"BufferDataOfANegativeLength", "", "gl.bufferData(gl.ARRAY_BUFFER, new Uint8Array(8), gl.STATIC_DRAW, 0, -4)",
     GL_INVALID_VALUE, nullptr},
    {"BufferSubDataOfANegativeLength", "", "gl.bufferSubData(gl.ARRAY_BUFFER, 0, new Uint8Array([9, 9, 9, 9]), 0, -2)",
     GL_INVALID_VALUE, nullptr},
    {"CopyBufferSubDataOfANegativeSize", "gl.bindBuffer(gl.COPY_READ_BUFFER, uniforms)",
     "gl.copyBufferSubData(gl.COPY_READ_BUFFER, gl.ARRAY_BUFFER, 0, 0, -8)", GL_INVALID_VALUE, nullptr},
    {"CopyBufferSubDataAtANegativeOffset", "gl.bindBuffer(gl.COPY_READ_BUFFER, uniforms)",
     "gl.copyBufferSubData(gl.COPY_READ_BUFFER, gl.ARRAY_BUFFER, 0, -8, 8)", GL_INVALID_VALUE, nullptr},
};

class WebGlHostileArgument : public WebGlTest, public ::testing::WithParamInterface<HostileCall> {};

TEST_P(WebGlHostileArgument, GivesWebGlsErrorAndChangesOnlyWhatWebGlChanges) {
    const HostileCall &call = GetParam();
    ASSERT_EQ(valueOf(std::string(webglDrawTargetScript()) + SCENE + call.setup + "; gl.getError()"), "0");
    const Snapshot before = takeSnapshot(std::stoi(valueOf("drawn()")));
    std::string error;
    captureStandardOutput([&] { error = valueOf(std::string(call.call) + "; gl.getError()"); });
    EXPECT_EQ(error, std::to_string(call.error));
    EXPECT_EQ(valueOf("gl.getError()"), "0");
    Snapshot expected = before;
    if (call.change) {
        call.change(expected);
    }
    EXPECT_EQ(takeSnapshot(std::stoi(valueOf("drawn()"))), expected);
}

INSTANTIATE_TEST_SUITE_P(Calls, WebGlHostileArgument, ::testing::ValuesIn(CALLS),
                         [](const ::testing::TestParamInfo<HostileCall> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
