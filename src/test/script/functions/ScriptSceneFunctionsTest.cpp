// The mesh, shader, model, camera and light functions on the real player with a real
// GL context: meshes built and drawn by a script and read back, uniforms set through
// the bound program and read back from OpenGL, the camera and lights reaching a bound
// program's uniforms, a model placed and drawn from script, and the bad inputs.
#include "support/BuildPaths.h"
#include "support/PlayerTestSupport.h"

#include "graphics/Camera.h"
#include "graphics/LightManager.h"
#include "graphics/ImageStb.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/TexturedQuad.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "graphics/model/Model.h"
#include "io/MemoryManager.h"
#include "math/TransformationMatrixGlm.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

// The fixture adds helpers for scene tests: pulling raw C++ pointers out of script values, copying
// the example model into the scratch directory, and sampling the canvas centre of the output.
class ScriptSceneFunctionsTest : public PlayerTest {
protected:
    // The engine singleton is cast to its Duktape implementation to reach the same context the
    // player's scripts run in.
    static duk_context *context() {
        return static_cast<ScriptEngineDuktape *>(ScriptEngineDuktape::getInstance())->getContext();
    }

    // The pointer `expression` evaluates to; null when it is none.
    template <class T> static T *pointerOf(const std::string &expression) {
        duk_context *ctx = context();
        void *pointer = nullptr;
        // duk_peval_string returns 0 on success and leaves one value on the stack either way, the
        // result or the error. The pop below therefore runs on both paths, which keeps the stack
        // balanced. duk_get_pointer gives null for any value that is not a pointer.
        if (duk_peval_string(ctx, expression.c_str()) == 0) {
            pointer = duk_get_pointer(ctx, -1);
        }
        duk_pop(ctx);
        return static_cast<T *>(pointer);
    }

    // The pedestal mesh and its material file go beside the other scratch files, where loadObject
    // finds them by bare name. copy_file with default options throws if the target already exists,
    // so this is called once per test.
    void copyExampleModel() {
        for (const char *file : {"pedestal.obj", "pedestal.mtl"}) {
            std::filesystem::copy_file(std::string(engineSourceDir) + "/examples/models/" + file,
                                       scratch->path() + "/" + file);
        }
    }

    // Integer halves of the configured canvas size: a 1920x1080 canvas samples (960, 540).
    static Rgba canvasCentre() {
        const GraphicsSettings &graphics = DemoSettings::getInstance().graphics;
        return outputPixel(static_cast<int>(graphics.canvasWidth / 2), static_cast<int>(graphics.canvasHeight / 2));
    }
};

// A demo whose run draws whatever `draw` says, in 2D over the whole canvas.
TinyProject demoDrawing(const std::string &init, const std::string &run) {
    // A black, opaque clear makes any drawn pixel stand out. init and run are spliced into the
    // Demo prototype, so they execute inside the player's frames.
    TinyProject project;
    project.length = 10.0;
    project.settings = nlohmann::json::parse(R"({"graphics": {"clearColor": {"r": 0, "g": 0, "b": 0, "a": 1}}})");
    project.demo = "Demo.prototype.init = function() {\n" + init + "\n};\n"
                   "Demo.prototype.postInit = function() {};\n"
                   "Demo.prototype.run = function() {\n" + run + "\n};\n";
    return project;
}

// Vertices at 0 and 10000 span far past the canvas, so the centre falls inside the triangle. Draw
// type 4 selects triangles, as the table in the next test shows, and the green vertex colour shows
// up as (0, 255, 0).
TEST_F(ScriptSceneFunctionsTest, ScriptBuildsAColouredTriangleAndDrawsIt) {
    startPlayer(demoDrawing("mesh = meshNew();\n"
                            "meshAddVertex(mesh.ptr, 0, 0, 0);\n"
                            "meshAddVertex(mesh.ptr, 10000, 0, 0);\n"
                            "meshAddVertex(mesh.ptr, 0, 10000, 0);\n"
                            "for (var i = 0; i < 3; i++) { meshAddColor(mesh.ptr, 0, 1, 0, 1); }\n"
                            "meshSetFaceDrawType(mesh.ptr, 4);\n"
                            "meshGenerate(mesh.ptr);",
                            "setPerspective3d(0);\n"
                            "if (mesh.ptr) { meshDraw(mesh.ptr, 0, 1); }"));
    player().processFrame();
    Rgba pixel = canvasCentre();
    EXPECT_EQ(pixel.r, 0);
    EXPECT_EQ(pixel.g, 255);
    EXPECT_EQ(pixel.b, 0);

    // Cleared, the mesh keeps its buffers but has no lists to add to.
    Mesh *mesh = pointerOf<Mesh>("mesh.ptr");
    ASSERT_NE(mesh, nullptr);
    scriptValue("meshClear(mesh.ptr)");
    EXPECT_TRUE(mesh->getVertices().empty());
    EXPECT_TRUE(mesh->getColors().empty());
}

// Draw types follow the OpenGL primitive numbers 0 to 5. Any other number, such as 99, falls back
// to triangles.
TEST_F(ScriptSceneFunctionsTest, PrimitivesTranslateFromOpenGlValues) {
    startPlayer();
    scriptValue("var m = meshNew()");
    Mesh *mesh = pointerOf<Mesh>("m.ptr");
    ASSERT_NE(mesh, nullptr);
    const struct {
        uint32_t primitive;
        int32_t drawType;
    } cases[] = {
        {0, MESH_POINTS},         {1, MESH_LINES},     {2, MESH_LINE_LOOP}, {3, MESH_LINE_STRIP},
        {4, MESH_TRIANGLES},      {5, MESH_TRIANGLE_STRIP}, {99, MESH_TRIANGLES},
    };
    for (const auto &entry : cases) {
        scriptValue("meshSetFaceDrawType(m.ptr, " + std::to_string(entry.primitive) + ")");
        EXPECT_EQ(mesh->getFaceDrawType(), entry.drawType) << entry.primitive;
    }
    // Each add call appends its components to a flat list: one vertex (1.5, 2, 3) becomes three
    // floats, and one texture coordinate becomes two.
    scriptValue("meshAddVertex(m.ptr, 1.5, 2, 3); meshAddNormal(m.ptr, 0, 1, 0); meshAddTexCoord(m.ptr, 0.25, 1);"
                "meshAddIndex(m.ptr, 0); meshAddIndex(m.ptr, -3)");
    EXPECT_EQ(mesh->getVertices(), (std::vector<float>{1.5f, 2, 3}));
    EXPECT_EQ(mesh->getNormals(), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(mesh->getTexCoords(), (std::vector<float>{0.25f, 1}));
    // A negative index reads as 0, like every unsigned argument.
    EXPECT_EQ(mesh->getIndices(), (std::vector<uint32_t>{0, 0}));
}

// After meshDelete, every call on the stale pointer is checked against the live meshes. Each
// refused call logs its function name and "not a live mesh" and returns undefined rather than
// dereferencing the pointer.
TEST_F(ScriptSceneFunctionsTest, DeletedMeshIsRefusedNotFollowed) {
    startPlayer();
    scriptValue("var m = meshNew(); meshAddVertex(m.ptr, 0, 0, 0); meshDelete(m.ptr)");
    std::string log = captureStandardOutput([] {
        EXPECT_EQ(scriptValue("meshAddVertex(m.ptr, 1, 2, 3); meshGenerate(m.ptr); meshDraw(m.ptr, 0, 1);"
                              "meshDelete(m.ptr)"),
                  "undefined");
    });
    EXPECT_NE(log.find("duk_meshAddVertex"), std::string::npos) << log;
    EXPECT_NE(log.find("not a live mesh"), std::string::npos) << log;
    EXPECT_NE(log.find("duk_meshDelete"), std::string::npos) << log;
    // None and non-pointers do nothing at all.
    EXPECT_EQ(scriptValue("meshDelete(undefined); meshAddVertex({}, 1, 2, 3); meshGenerate(5)"), "undefined");
}

// The quad's texture in unit 0 is placed in the given unit of the mesh's material. The material is
// created on first use: it is null before the call and set after it.
TEST_F(ScriptSceneFunctionsTest, QuadTextureGoesOntoTheMeshMaterial) {
    startPlayer();
    Image *white = MemoryManager<Image>::getInstance().getResource("_embedded/defaultWhite.png", false);
    ASSERT_NE(white, nullptr);
    ASSERT_TRUE(white->isLoaded() || white->load(false));
    std::unique_ptr<TexturedQuad> quad(TexturedQuad::newInstance(white));
    ASSERT_NE(quad, nullptr);
    ASSERT_NE(quad->getTexture(0), nullptr);
    // Script receives only a raw pointer. The unique_ptr keeps ownership in C++, so the quad must
    // outlive every script call that uses it.
    duk_push_pointer(context(), quad.get());
    duk_put_global_string(context(), "quad");
    scriptValue("var m = meshNew()");
    Mesh *mesh = pointerOf<Mesh>("m.ptr");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMaterial(), nullptr);

    scriptValue("meshMaterialSetTexture(m.ptr, quad, 1)");
    ASSERT_NE(mesh->getMaterial(), nullptr);
    EXPECT_EQ(mesh->getMaterial()->getTexture(1), quad->getTexture(0));

    // A mesh is no quad, and a unit beyond the configured ones is refused by the material.
    std::string log = captureStandardOutput([] {
        // Passing the mesh pointer where a quad is expected fails the quad liveness check. Unit
        // 4096 passes that check but is rejected by the material, and unit 2 stays empty.
        scriptValue("meshMaterialSetTexture(m.ptr, m.ptr, 2); meshMaterialSetTexture(m.ptr, quad, 4096)");
    });
    EXPECT_NE(log.find("not a live textured quad"), std::string::npos) << log;
    EXPECT_NE(log.find("Cannot set texture to unit 4096"), std::string::npos) << log;
    EXPECT_EQ(mesh->getMaterial()->getTexture(2), nullptr);
    scriptValue("meshDelete(m.ptr)");
}

TEST_F(ScriptSceneFunctionsTest, ObjectPlacementGoesOntoTheMatrixStack) {
    startPlayer();
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    // Applies the current model matrix to a vector; w = 0 leaves translation out, so only rotation
    // and scale show.
    auto modelTimes = [&matrix](glm::vec4 v) { return glm::make_mat4(matrix.getModel()) * v; };
    matrix.setModeModel();
    matrix.loadIdentity();
    // The model argument is not used and may be anything.
    scriptValue("setObjectRotation('any', 90, 0, 0, 1, 0, 0)");
    // A quarter turn about x (in the stack's own sense of turning): y goes onto z, x stays.
    glm::vec4 up = modelTimes(glm::vec4(0, 1, 0, 0));
    EXPECT_NEAR(up.y, 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(up.z), 1.0f, 1e-6f);
    glm::vec4 side = modelTimes(glm::vec4(1, 0, 0, 0));
    EXPECT_NEAR(side.x, 1.0f, 1e-6f);

    matrix.loadIdentity();
    // Position then scale compose as translate times scale: the corner (1, 1, 1) is scaled to (2,
    // 2, 2), then moved by (1, 2, 3) to (3, 4, 5).
    scriptValue("setObjectPosition(null, 1, 2, 3); setObjectScale(null, 2, 2, 2)");
    glm::vec4 corner = modelTimes(glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(corner, glm::vec4(3, 4, 5, 1));
    // The matrix stack is a singleton, so it is reset to identity before leaving.
    matrix.loadIdentity();
}

// A shader whose compilation failed keeps its GL name, so it counts as loaded: asking
// for it again must not hand it out either.
TEST_F(ScriptSceneFunctionsTest, AShaderThatFailedToCompileIsNeverHandedOut) {
    startPlayer();
    // The fragment shader uses an undeclared name, so compilation fails.
    writeTextFile(scratch->path() + "/broken.fs", "#version 330 core\nvoid main() { nonsense; }\n");
    std::string log = captureStandardOutput(
        [] { EXPECT_EQ(scriptValue("JSON.stringify(shaderLoad('b', 'broken.fs'))"), "{}"); });
    EXPECT_NE(log.find("Failed to successfully compile shader"), std::string::npos) << log;
    Shader *shader = MemoryManager<Shader>::getInstance().getResource("broken.fs", false);
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->isError());
    ASSERT_TRUE(shader->isLoaded());
    // Later calls find the cached shader, which is loaded but errored, and still return the empty
    // object.
    EXPECT_EQ(scriptValue("JSON.stringify(shaderLoad('b', 'broken.fs'))"), "{}");
    EXPECT_EQ(scriptValue("JSON.stringify(shaderLoad('b', 'broken.fs'))"), "{}");
}

// A program linked by script from two files, with one uniform of each shape in use.
const char *UNIFORM_VERTEX_SHADER = "#version 330 core\n"
                                    "layout(location = 0) in vec3 position;\n"
                                    "void main() { gl_Position = vec4(position, 1.0); }\n";
const char *UNIFORM_FRAGMENT_SHADER =
    "#version 330 core\n"
    "uniform float u1; uniform vec2 u2; uniform vec3 u3; uniform vec4 u4; uniform ivec2 i2;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(u1) + vec4(u2, 0, 0) + vec4(u3, 0) + u4 + vec4(i2, 0, 0); }\n";

TEST_F(ScriptSceneFunctionsTest, UniformsTakeOneToFourValuesOnTheBoundProgram) {
    startPlayer();
    writeTextFile(scratch->path() + "/uniforms.vs", UNIFORM_VERTEX_SHADER);
    writeTextFile(scratch->path() + "/uniforms.fs", UNIFORM_FRAGMENT_SHADER);
    // A loaded shader reports ok as 1, and its name equals its file name.
    EXPECT_EQ(scriptValue("var vs = shaderLoad('v', 'uniforms.vs'); var fs = shaderLoad('f', 'uniforms.fs');"
                          "vs.ok + ' ' + fs.ok + ' ' + (fs.filename === fs.name)"),
              "1 1 true");
    EXPECT_EQ(scriptValue("var p = shaderProgramLoad('uniforms');"
                          "shaderProgramAddShaderByName('uniforms', 'uniforms.vs');"
                          "shaderProgramAddShaderByName('uniforms', 'uniforms.fs');"
                          "shaderProgramAttachAndLink(p.ptr);"
                          "getShaderProgramFromMemory('uniforms').name"),
              "uniforms");
    scriptValue("shaderProgramUse(p.ptr); function l(name) { return getUniformLocation(name); }");
    // The id comes from what shaderProgramUse bound, so the reads below query the program the
    // script selected.
    const GLuint id = ShaderProgramOpenGl::getCurrentBindId();
    ASSERT_NE(id, 0u);

    // The first `count` components of a float uniform.
    auto floats = [id](const char *name, size_t count = 4) {
        // The vector is pre-filled with -1 because glGetUniformfv writes only as many components
        // as the uniform has; resize then keeps the first count components.
        std::vector<GLfloat> v(4, -1);
        glGetUniformfv(id, glGetUniformLocation(id, name), v.data());
        v.resize(count);
        return v;
    };
    // Arguments are taken as numbers: the string '0.5' becomes 0.5. glUniformi turns 7.9 into 7
    // and '-8' into -8.
    scriptValue("glUniformf(l('u1'), '0.5'); glUniformf(l('u2'), 1, 2); glUniformf(l('u3'), 1, 2, 3);"
                "glUniformf(l('u4'), 1, 2, 3, 4); glUniformi(l('i2'), 7.9, '-8')");
    EXPECT_EQ(floats("u1", 1), (std::vector<GLfloat>{0.5f}));
    EXPECT_EQ(floats("u2", 2), (std::vector<GLfloat>{1, 2}));
    EXPECT_EQ(floats("u3", 3), (std::vector<GLfloat>{1, 2, 3}));
    EXPECT_EQ(floats("u4"), (std::vector<GLfloat>{1, 2, 3, 4}));
    GLint ints[2] = {};
    glGetUniformiv(id, glGetUniformLocation(id, "i2"), ints);
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(ints[1], -8);

    // Wrong counts warn and leave the uniform as it was; a missing uniform is ignored.
    std::string log = captureStandardOutput([] {
        // The counts include the location: glUniformf(l('u4')) passes 1, five values pass 6, and
        // glUniformi() passes 0. None of these changes u4.
        scriptValue("glUniformf(l('u4')); glUniformf(l('u4'), 5, 6, 7, 8, 9); glUniformi(); "
                    "glUniformf(l('missing'), 5)");
    });
    EXPECT_NE(log.find("Argument count invalid! count:'1'"), std::string::npos) << log;
    EXPECT_NE(log.find("Argument count invalid! count:'6'"), std::string::npos) << log;
    EXPECT_NE(log.find("Argument count invalid! count:'0'"), std::string::npos) << log;
    EXPECT_NE(log.find("duk_glUniformi"), std::string::npos) << log;
    EXPECT_EQ(floats("u4"), (std::vector<GLfloat>{1, 2, 3, 4}));
    // OpenGL returns -1 for an unknown uniform, which reaches script as the unsigned 4294967295.
    // OpenGL ignores a location of -1 without raising an error.
    EXPECT_EQ(scriptValue("l('missing')"), "4294967295");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Disabling unbinds the program, and activating it by name binds the same GL program again.
    scriptValue("disableShaderProgram(p.ptr)");
    EXPECT_NE(ShaderProgramOpenGl::getCurrentBindId(), id);
    scriptValue("activateShaderProgram('uniforms')");
    EXPECT_EQ(ShaderProgramOpenGl::getCurrentBindId(), id);
    scriptValue("disableShaderProgram(p.ptr)");
}

TEST_F(ScriptSceneFunctionsTest, CameraAndLightsReachTheUniformsOfABoundProgram) {
    startPlayer();
    // The camera settings land on the player's active camera, which is checked field by field
    // below.
    scriptValue("setCameraPerspective(0.8, 2.5, 0.5, 50); setCameraPosition(0, 0, 5); setCameraLookAt(0, 0, 0);"
                "setCameraUpVector(0, 1, 0)");
    EXPECT_EQ(scriptValue("getCameraAspectRatio()"), "2.5");
    Camera *camera = player().getActiveCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getFov(), 0.8);
    EXPECT_EQ(camera->getNearClip(), 0.5);
    EXPECT_EQ(camera->getFarClip(), 50.0);

    // Light colours are given as 0..255 and divided by 255: 255 → 1.0, 51 → 0.2. Type 2 is checked
    // as a point light. Activating the Default program after the lights are on is what puts the
    // view and light values into its uniforms.
    scriptValue("lightSetDiffuseColor(0, 255, 51, 0, 255); lightSetType(0, 2); lightSetOn(0); setPerspective3d(1);"
                "activateShaderProgram('Default')");
    const GLuint id = ShaderProgramOpenGl::getCurrentBindId();
    ASSERT_NE(id, 0u);
    GLfloat view[16] = {};
    glGetUniformfv(id, glGetUniformLocation(id, "view"), view);
    // The camera five units up the z axis sees the origin five units ahead.
    glm::vec4 origin = glm::make_mat4(view) * glm::vec4(0, 0, 0, 1);
    EXPECT_NEAR(origin.z, -5.0f, 1e-5f);
    GLfloat diffuse[4] = {};
    glGetUniformfv(id, glGetUniformLocation(id, "light[0].diffuse"), diffuse);
    EXPECT_FLOAT_EQ(diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(diffuse[1], 0.2f);
    GLint type = 0;
    glGetUniformiv(id, glGetUniformLocation(id, "light[0].type"), &type);
    EXPECT_EQ(type, LIGHT_TYPE_POINT);
    GLint active = 0;
    glGetUniformiv(id, glGetUniformLocation(id, "activeLightCount"), &active);
    EXPECT_EQ(active, 1);
    scriptValue("disableShaderProgram(getShaderProgramFromMemory('Default').ptr)");

    LightManager &lights = LightManager::getInstance();
    scriptValue("lightSetOff(0)");
    EXPECT_EQ(lights.getStoredActiveLightCount(), 0u);
    // The largest index would wrap round to no lights at all; the manager refuses it.
    scriptValue("lightSetOn(1); lightSetOn(4294967295)");
    // Turning on light 1 makes the stored count 2, so the count reaches up to the highest index
    // turned on. The call with 4294967295 leaves it at 2.
    EXPECT_EQ(lights.getStoredActiveLightCount(), 2u);
    // Shadows only for spot lights, and only for the number 1.
    scriptValue("lightSetType(0, 3); lightSetGenerateShadowMap(0, true)");
    EXPECT_FALSE(lights.getLight(0).isGenerateShadowMap());
    scriptValue("lightSetGenerateShadowMap(0, 1)");
    EXPECT_TRUE(lights.getLight(0).isGenerateShadowMap());
    scriptValue("lightSetType(0, 7)");
    // An unknown type number such as 7 falls back to directional.
    EXPECT_EQ(lights.getLight(0).getType(), LIGHT_TYPE_DIRECTIONAL);
}

// The model, lit by a white ambient light, covers the canvas centre. Moving it to x = 1000 leaves
// only the black clear colour there.
TEST_F(ScriptSceneFunctionsTest, ModelPlacedAndDrawnFromScript) {
    copyExampleModel();
    startPlayer(demoDrawing("model = loadObject('pedestal.obj');\n"
                            "offset = 0;",
                            "setCameraPosition(0, 3, 10); setCameraLookAt(0, 1, 0);\n"
                            "lightSetAmbientColor(0, 255, 255, 255, 255); lightSetOn(0);\n"
                            "setPerspective3d(1);\n"
                            "setObjectPosition(model.ptr, offset, 0, 0);\n"
                            "setObjectRotation(model.ptr, 0, 30, 0, 0, 1, 0);\n"
                            "drawObject(model.ptr, 1, 2, 3);"));
    // This first frame runs init, which loads the model, and then run, which draws it.
    player().processFrame();
    EXPECT_EQ(scriptValue("model.filename"), "pedestal.obj");
    Rgba onModel = canvasCentre();
    // The sum only needs to show something lit over the black background, not an exact colour.
    EXPECT_GT(onModel.r + onModel.g + onModel.b, 30);

    // Moved out of view, the canvas centre shows the clear colour.
    scriptValue("offset = 1000");
    player().processFrame();
    Rgba moved = canvasCentre();
    EXPECT_EQ(moved.r + moved.g + moved.b, 0);
}

// Each case runs with its output captured and checks both the returned value and a fragment of the
// log. An empty fragment matches any log, so drawObject(model), which passes the object rather
// than model.ptr, checks only that it returns undefined.
TEST_F(ScriptSceneFunctionsTest, BadNamesAndNodesGetTheirEntries) {
    copyExampleModel();
    startPlayer();
    scriptValue("var model = loadObject('pedestal.obj')");
    const struct {
        const char *call;
        const char *result;
        const char *entry;
    } cases[] = {
        {"JSON.stringify(loadObject('missing.obj'))", "{}", "Model file not found. file:'missing.obj'"},
        {"JSON.stringify(loadObject(3))", "{}", "duk_loadObject"},
        {"JSON.stringify(shaderLoad('x', 'missing.fs'))", "{}", "Shader file not found. file:'missing.fs'"},
        {"shaderProgramAddShaderByName('p', 'missing.fs')", "undefined", "Can't add non-compiled shader"},
        {"setObjectNodeScale(model.ptr, 'nope', 1, 1, 1)", "undefined",
         "Node name not recognized! node:'nope', model:'"},
        {"setObjectNodeRotation(model.ptr, 7, 1, 1, 1, 1, 1, 1)", "undefined", "duk_setObjectNodeRotation"},
        {"setObjectPivot(model.ptr, 1, 2, 3)", "undefined", "NOT IMPLEMENTED"},
        {"setObjectColor(model.ptr, 1, 2, 3, 4)", "undefined", "duk_setObjectColor"},
        {"drawObject(model)", "undefined", ""},
    };
    for (const auto &entry : cases) {
        std::string log = captureStandardOutput([&] { EXPECT_EQ(scriptValue(entry.call), entry.result) << entry.call; });
        EXPECT_NE(log.find(entry.entry), std::string::npos) << entry.call << "\n" << log;
    }

    // A program name never used is left behind empty, not linked.
    EXPECT_EQ(scriptValue("JSON.stringify(getShaderProgramFromMemory('x'))"), "{}");
    // shaderProgramLoad creates the named program even with nothing attached, reporting ok as 1
    // with a pointer.
    EXPECT_EQ(scriptValue("var x = shaderProgramLoad('x'); x.name + ' ' + x.ok + ' ' + (typeof x.ptr)"),
              "x 1 pointer");
}

// The node functions find a mesh of the model by its name. The first mesh's own name is quoted
// into the script.
TEST_F(ScriptSceneFunctionsTest, NodeFunctionsMoveTheNamedMesh) {
    copyExampleModel();
    startPlayer();
    scriptValue("var model = loadObject('pedestal.obj')");
    Model *model = pointerOf<Model>("model.ptr");
    ASSERT_NE(model, nullptr);
    Mesh *node = model->getMesh(0);
    ASSERT_NE(node, nullptr);
    const std::string name = "'" + node->getName() + "'";
    scriptValue("setObjectNodeScale(model.ptr, " + name + ", 2, 3, 4);"
                "setObjectNodePosition(model.ptr, " + name + ", 1, 0, -1);"
                "setObjectNodeRotation(model.ptr, " + name + ", 90, 45, 10, 1, 2, 0)");
    auto components = [](const Vector3 &v) { return std::vector<double>{v.x, v.y, v.z}; };
    EXPECT_EQ(components(node->getScale()), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(components(node->getPosition()), (std::vector<double>{1, 0, -1}));
    // Each angle is scaled by its axis component: 90 × 1 = 90, 45 × 2 = 90, 10 × 0 = 0.
    EXPECT_EQ(components(node->getRotation()), (std::vector<double>{90, 90, 0}));
}

}  // namespace
