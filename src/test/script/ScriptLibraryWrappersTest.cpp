// The resource wrappers in the real player's heap: the spline's sampling, one light
// object per index, a shader definition's uniforms set on the bound program, and a mesh
// the engine could not make leaving the demo running.
#include "script/ScriptLibraryPlayerSupport.h"

#include "graphics/ShaderProgramOpenGl.h"
#include "io/MemoryManager.h"

#include <epoxy/gl.h>

namespace {

using ScriptLibraryWrappersTest = ScriptLibraryPlayerTest;

TEST_F(ScriptLibraryWrappersTest, SplineSamplesEachSegmentPrecisionTimes) {
    startPlayer();
    js("var spline = new CatmullRomSpline();"
       "var path = [{'x': 0, 'y': 0, 'z': 0}, {'x': 1, 'y': 2, 'z': 3}, {'x': 4, 'y': 4, 'z': 4},"
       "            {'x': 8, 'y': 0, 'z': 1}];");
    const struct {
        int points;
        int precision;
        int count;
    } cases[] = {{3, 5, 10}, {4, 5, 15}, {3, 2, 4}, {4, 1, 3}};
    for (const auto &c : cases) {
        EXPECT_EQ(js("spline.calculateSpline(path.slice(0, " + std::to_string(c.points) + "), " +
                     std::to_string(c.precision) + ").length"),
                  std::to_string(c.count))
            << c.points << " points, precision " << c.precision;
    }
    // Each segment's end is the next one's start: both are the input point.
    EXPECT_EQ(js("var out = spline.calculateSpline(path.slice(0, 3), 5);"
                 "[JSON.stringify(out[4]), JSON.stringify(out[5]), out === spline.getSpline()].join(' ')"),
              R"({"x":1,"y":2,"z":3} {"x":1,"y":2,"z":3} true)");
    std::string log = captureStandardOutput(
        [] { EXPECT_EQ(js("JSON.stringify(spline.calculateSpline(path.slice(0, 2), 5))"), "[]"); });
    EXPECT_NE(log.find("Spline path must be an array that contains vector data"), std::string::npos) << log;
}

TEST_F(ScriptLibraryWrappersTest, OneLightObjectPerIndex) {
    startPlayer();
    EXPECT_EQ(js("new Light(2) === new Light(2) && lights[2] === new Light(2) && new Light(2) !== new Light(3)"),
              "true");
    std::string log = captureStandardOutput([] { EXPECT_EQ(js("String(new Light(5).index)"), "undefined"); });
    EXPECT_NE(log.find("Light index is incorrect. index:5"), std::string::npos) << log;
}

TEST_F(ScriptLibraryWrappersTest, ShaderUniformsAreSetOnTheBoundProgram) {
    startPlayer();
    writeProjectFile("uniforms.fs", "#version 330 core\nuniform ivec2 pair;\nuniform vec3 triple;\n"
                                    "uniform float five;\nout vec4 c;\n"
                                    "void main() { c = vec4(vec2(pair), triple.x + five, 1.0); }\n");
    js("var d = {'shader': {'name': ['uniforms.fs'], 'programName': 'withUniforms', 'variable': ["
       "    {'name': 'pair', 'type': 'int', 'value': [1, 2]},"
       "    {'name': 'triple', 'value': '{ return [0.5, animation._z, 2]; }'},"
       "    {'name': 'five', 'value': [1, 2, 3, 4, 5]}]}, '_z': 7};"
       "d.shader.ref = Shader.load(d.shader);");
    ASSERT_NE(js("String(d.shader.ref && d.shader.ref.ptr)"), "undefined");
    // A second definition of the same program name finds it instead of building it again.
    EXPECT_EQ(js("Shader.load({'name': ['absent.fs'], 'programName': 'withUniforms'}).ptr === d.shader.ref.ptr"),
              "true");

    const size_t programs = ShaderProgramOpenGl::getBindStack().size();
    js("Shader.enableShader(d);");
    ASSERT_EQ(ShaderProgramOpenGl::getBindStack().size(), programs + 1);
    const GLuint id = ShaderProgramOpenGl::getBindStack().back()->getId();
    GLint pair[2] = {};
    glGetUniformiv(id, glGetUniformLocation(id, "pair"), pair);
    GLfloat triple[3] = {};
    glGetUniformfv(id, glGetUniformLocation(id, "triple"), triple);
    GLfloat five = -1;
    glGetUniformfv(id, glGetUniformLocation(id, "five"), &five);
    js("Shader.disableShader(d);");
    EXPECT_EQ(ShaderProgramOpenGl::getBindStack().size(), programs);
    EXPECT_EQ(pair[0], 1);
    EXPECT_EQ(pair[1], 2);
    EXPECT_FLOAT_EQ(triple[0], 0.5f);
    EXPECT_FLOAT_EQ(triple[1], 7.0f);
    EXPECT_FLOAT_EQ(triple[2], 2.0f);
    // Five values set nothing: the uniform keeps its initial 0.
    EXPECT_FLOAT_EQ(five, 0.0f);
}

TEST_F(ScriptLibraryWrappersTest, AMeshTheEngineCouldNotMakeIsLoggedAndTheDemoGoesOn) {
    startPlayer();
    EXPECT_NE(js("String(new Mesh().ptr)"), "undefined");
    // The engine answers a failed creation with an object without a pointer; the
    // wrapper logs it instead of ending the program, and drawing it does nothing.
    std::string log = captureStandardOutput([] {
        js("var engineMeshNew = meshNew; meshNew = function() { return {}; };"
           "var mesh = new Mesh(); meshNew = engineMeshNew;"
           "mesh.addVertex(0, 0, 0); mesh.draw();");
    });
    EXPECT_NE(log.find("Could not initialize Mesh"), std::string::npos) << log;
    EXPECT_EQ(js("String(mesh.ptr)"), "undefined");
}

}  // namespace
