// The README's 3D guide beyond its first scene, played in the player with the guide's
// cube (examples/3d-scene) and read back: the fragment shader of one's own that the
// guide prints, what the compiled-in vertex shader hands a fragment shader and in which
// space, the vertex attributes a vertex shader of one's own reads, how each value of
// "defaultTextureWrap" samples texture coordinates beyond 1, a shadow that takes every
// light away, the lights' numbering (light 4 cannot be switched on), and a saved model
// that keeps its first import until it is loaded under a new name or the program starts
// again.
#include "support/BuildPaths.h"
#include "support/PlayerTestSupport.h"

#include "graphics/ImageStb.h"
#include "graphics/LightManager.h"
#include "io/FileRefreshManager.h"
#include "time/SystemTime.h"
#include "ui/Input.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stb_image.h>
#include <tuple>
#include <utility>
#include <vector>

namespace {

const std::string EXAMPLE = std::string(engineSourceDir) + "/examples/3d-scene";

std::string readmeSection(const std::string &heading) {
    const std::string readme = readTextFile(std::string(engineSourceDir) + "/README.md");
    const size_t start = readme.find("\n" + heading + "\n");
    if (start == std::string::npos) {
        return "";
    }
    return readme.substr(start, readme.find("\n## ", start + 1) - start);
}

// The code blocks of the README's section on 3D scenes, in order.
std::vector<std::string> guideBlocks() {
    const std::string section = readmeSection("## 3D scenes");
    std::vector<std::string> blocks;
    size_t at = 0;
    while ((at = section.find("\n```", at)) != std::string::npos) {
        const size_t from = section.find('\n', at + 1) + 1;
        const size_t close = from == 0 ? std::string::npos : section.find("\n```", from - 1);
        if (close == std::string::npos) {
            break;
        }
        blocks.push_back(section.substr(from, close + 1 - from));
        at = close + 4;
    }
    return blocks;
}

// The block that follows the line naming `file` in double quotes ("bands.fs":).
std::string guideFile(const std::string &file) {
    const std::string section = readmeSection("## 3D scenes");
    const size_t at = section.find("\n\"" + file + "\":\n\n```");
    if (at == std::string::npos) {
        return "";
    }
    const size_t from = section.find('\n', section.find("```", at)) + 1;
    return section.substr(from, section.find("\n```\n", from - 1) + 1 - from);
}

// The first block that holds `text`.
std::string guideBlockWith(const std::string &text) {
    for (const std::string &block : guideBlocks()) {
        if (block.find(text) != std::string::npos) {
            return block;
        }
    }
    return "";
}

glm::vec3 vec(const Vector3 &v) {
    return glm::vec3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

glm::vec3 rgb(const Rgba &p) {
    return glm::vec3(p.r, p.g, p.b) / 255.0f;
}

// One drawn frame, and back from its pixels to the scene.
struct Frame : SceneFrame {
    Frame() = default;
    Frame(SceneFrame frame) : SceneFrame(std::move(frame)) {}

    // Where the ray through the centre of `pixel` meets the plane through `onPlane`
    // with the normal `normal`: the surface point that pixel's fragment shows.
    glm::vec3 surfaceAt(const glm::ivec2 &pixel, const glm::vec3 &onPlane, const glm::vec3 &normal) const {
        const glm::mat4 inverse = glm::inverse(projection * view);
        const glm::vec2 ndc((pixel.x + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f,
                            (pixel.y + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f);
        glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
        glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
        const glm::vec3 from = glm::vec3(nearPoint) / nearPoint.w;
        const glm::vec3 direction = glm::vec3(farPoint) / farPoint.w - from;
        const float t = glm::dot(onPlane - from, normal) / glm::dot(direction, normal);
        return from + direction * t;
    }
};

// The colours of the guide's crate.png.
std::vector<glm::vec3> crateColours() {
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char *pixels = stbi_load((EXAMPLE + "/crate.png").c_str(), &width, &height, &channels, 3);
    std::set<std::tuple<int, int, int>> distinct;
    for (int i = 0; pixels && i < width * height; i++) {
        distinct.insert({pixels[i * 3], pixels[i * 3 + 1], pixels[i * 3 + 2]});
    }
    stbi_image_free(pixels);
    std::vector<glm::vec3> colours;
    for (const auto &[r, g, b] : distinct) {
        colours.push_back(glm::vec3(r, g, b) / 255.0f);
    }
    return colours;
}

glm::vec3 colourOf(const Color &c) {
    return glm::vec3(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
}

float largestDifference(const glm::vec3 &a, const glm::vec3 &b) {
    const glm::vec3 d = glm::abs(a - b);
    return std::max({d.x, d.y, d.z});
}

// A camera on the cube's left, above and in front: it sees the faces -x, +y and +z.
const char *const CAMERA_IN_INIT = R"(
    var camera = new Camera();
    camera.setPerspective(0.8, Settings.demo.graphics.aspectRatio, 0.1, 100);
    camera.setPosition(-2.5, 2, 6);
    camera.setLookAt(0, 0, 0);
    camera.setUpVector(0, 1, 0);
)";

// A demo of the guide's kind: the camera set in init, then one scene of definitions.
std::string demoWith(const std::string &definitions, const std::string &init = "") {
    return "Demo.prototype.init = function() {\n" + std::string(CAMERA_IN_INIT) + init +
           "    this.loader.setScene(\"main\", {\"useFbo\": false});\n"
           "    this.loader.addAnimation([\n" +
           definitions +
           "\n    ]);\n"
           "};\n";
}

// The guide's light: sunlight from the right, above and in front.
const char *const SUNLIGHT = R"(
        {"layer": 1, "start": 0, "duration": 8, "light": {"index": 0, "action": "begin"},
         "lightType": Light.type.DIRECTIONAL,
         "direction": [{"x": -1, "y": -2, "z": -1.5}],
         "ambientColor": [{"r": 70, "g": 70, "b": 80}],
         "diffuseColor": [{"r": 255, "g": 245, "b": 225}],
         "specularColor": [{"r": 90, "g": 90, "b": 90}]},
)";

class Player3dGuideTest : public PlayerSceneTest {
protected:
    std::string projectFile(const std::string &name) const { return scratch->path() + "/" + name; }
    // The example's pedestal, a plate with a cube floating over it, as "models/pedestal.obj".
    void copyExamplePedestal() const {
        std::filesystem::create_directories(projectFile("models"));
        for (const char *file : {"pedestal.obj", "pedestal.mtl"}) {
            std::filesystem::copy_file(std::string(engineSourceDir) + "/examples/models/" + file,
                                       projectFile(std::string("models/") + file));
        }
    }

    // The guide's script.json (with `graphics` merged into its "graphics"), its cube.mtl,
    // the example folder's other files, `files` and "Demo.js".
    void writeScene(const std::string &demo, const nlohmann::json &graphics = nlohmann::json::object(),
                    const std::map<std::string, std::string> &files = {}) {
        namespace fs = std::filesystem;
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(EXAMPLE)) {
            const std::string name = fs::relative(entry.path(), EXAMPLE).string();
            if (entry.is_directory()) {
                fs::create_directories(projectFile(name));
            } else if (!fileExists(projectFile(name))) {
                fs::copy_file(entry.path(), projectFile(name));
            }
        }
        nlohmann::json settings = nlohmann::json::parse(guideFile("script.json"));
        settings["graphics"].update(graphics);
        writeTextFile(projectFile("script.json"), settings.dump(4));
        writeTextFile(projectFile("cube.mtl"), guideFile("cube.mtl"));
        for (const auto &[name, text] : files) {
            writeTextFile(projectFile(name), text);
        }
        writeTextFile(projectFile("Demo.js"), demo);
    }

    // The scene written, started and drawn at `seconds`: the frame and the log of it all.
    void playAt(double seconds) {
        log = captureStandardOutput([&] {
            startPaused();
            if (started) {
                frame = frameAt(seconds);
            }
        });
    }

    static void expectCleanLog(const std::string &log) {
        for (const char *level : {"WARNING:\n", "ERROR:\n", "FATAL:\n"}) {
            EXPECT_EQ(log.find(level), std::string::npos) << log;
        }
    }

    Frame frame;
    std::string log;
};

// The guide's shader of its own, in the guide's scene as it says: the cube in three
// tones of its picture, by how much each face turns to the light.
TEST_F(Player3dGuideTest, TheGuidesOwnModelShaderDrawsTheCubeInThreeTones) {
    const std::string shader = guideFile("bands.fs");
    const std::string definition = guideBlockWith("\"bands.fs\"");
    ASSERT_FALSE(shader.empty()) << "the guide prints no \"bands.fs\"";
    ASSERT_FALSE(definition.empty()) << "the guide prints no definition that draws with bands.fs";
    // The guide's Demo.js up to its cube, whose definition becomes the printed one.
    std::string demo = guideFile("Demo.js");
    const std::string cube = "{\"layer\": 2, \"start\": 0, \"duration\": 8, \"object\": \"cube.obj\"}";
    ASSERT_NE(demo.find(cube), std::string::npos) << "the guide's Demo.js draws no cube:\n" << demo;
    demo = demo.substr(0, demo.find(cube)) + definition + "    ]);\n};\n";
    writeScene(demo, nlohmann::json::object(), {{"bands.fs", shader}});
    playAt(2.0);
    ASSERT_TRUE(started) << log;
    expectCleanLog(log);
    ASSERT_LT(vec(player().getActiveCamera()->getPosition()).x, -1.0f) << "the camera sees the cube's left side";

    // The picture times (ambient + diffuse x tone) of the light, one tone per face.
    const Light &sun = LightManager::getInstance().getLight(0);
    ASSERT_EQ(sun.getType(), LIGHT_TYPE_DIRECTIONAL);
    const glm::vec3 ambient = colourOf(sun.getAmbient());
    const glm::vec3 diffuse = colourOf(sun.getDiffuse());
    const glm::vec3 toLight = -glm::normalize(vec(sun.getDirection()));
    const std::vector<glm::vec3> crate = crateColours();
    ASSERT_EQ(crate.size(), 2u);
    struct Face {
        glm::vec3 normal;
        float tone;
    };
    // -x turns away from the light, +z half towards it, +y most.
    for (const Face &face : {Face{{-1, 0, 0}, 0.25f}, Face{{0, 0, 1}, 0.6f}, Face{{0, 1, 0}, 1.0f}}) {
        SCOPED_TRACE(face.tone);
        const float facing = std::max(glm::dot(face.normal, toLight), 0.0f);
        ASSERT_EQ(facing > 0.7f ? 1.0f : (facing > 0.3f ? 0.6f : 0.25f), face.tone);
        // The middle of one of the picture's squares, a quarter of a square from the face's middle.
        const glm::vec3 across = face.normal.x != 0.0f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        const glm::vec3 up = glm::cross(face.normal, across);
        const glm::vec3 point = face.normal + (across + up) * 0.25f;
        const glm::vec3 pixel = rgb(frame.atPoint(point));
        const glm::vec3 light = ambient + diffuse * face.tone;
        float nearest = 1.0f;
        for (const glm::vec3 &colour : crate) {
            nearest = std::min(nearest, largestDifference(pixel, glm::min(colour * light, glm::vec3(1.0f))));
        }
        EXPECT_LE(nearest, 3.0f / 255.0f) << frame.atPoint(point);
    }
}

// A probe of what "_embedded/default.vs" hands on: a fragment shader of the test's own
// writes one value as a colour, mapped from -1..1 to 0..1 where it is a direction.
struct Probe {
    const char *name;
    const char *declarations;
    const char *colour;
    // The light definitions of the scene.
    const char *lights;
    // What the pixel at a surface point shows: the point, the frame and the light.
    std::function<glm::vec3(const glm::vec3 &, const Frame &, const Light &)> expected;
    // A vertex shader of the probe's own instead of the compiled-in one.
    const char *vertexShader = nullptr;
    float tolerance = 3.0f;
};

void PrintTo(const Probe &probe, std::ostream *out) {
    *out << probe.name;
}

const char *const LIGHT_BLOCK = "in LightCalc {\n"
                                "    vec4 diffuse;\n"
                                "    vec4 ambient;\n"
                                "    vec4 specular;\n"
                                "    vec3 toLight;\n"
                                "} lightIn[4];\n";

// A directional light with three distinct colours.
const char *const COLOURED_SUN = R"(
        {"layer": 1, "start": 0, "duration": 8, "light": {"index": 0, "action": "begin"},
         "lightType": Light.type.DIRECTIONAL, "direction": [{"x": -1, "y": -2, "z": -1.5}],
         "ambientColor": [{"r": 40, "g": 80, "b": 120}], "diffuseColor": [{"r": 200, "g": 150, "b": 100}],
         "specularColor": [{"r": 30, "g": 60, "b": 90}]},
)";

// A spot light casting shadows, set once in init.
const char *const SPOT_IN_INIT = R"(
    var spot = new Light(0);
    spot.setType(Light.type.SPOT);
    spot.setPosition(-3, 6, 5);
    spot.setDirection(3, -6, -5);
    spot.setAmbientColor(40, 80, 120, 255);
    spot.setGenerateShadowMap(true);
    spot.enable();
)";

glm::vec3 toColour(const glm::vec3 &direction) {
    return direction * 0.5f + 0.5f;
}

class Player3dGuideProbeTest : public Player3dGuideTest, public testing::WithParamInterface<Probe> {};

TEST_P(Player3dGuideProbeTest, TheVertexShaderHandsOnItsValuesInTheirSpaces) {
    const Probe &probe = GetParam();
    const std::string fragment = std::string("#version 330 core\n") + probe.declarations +
                                 "out vec4 fragColor;\n"
                                 "void main() { fragColor = vec4(" +
                                 probe.colour + ", 1.0); }\n";
    const bool spot = std::string(probe.lights) == "spot";
    const std::string vertex = probe.vertexShader ? "\"probe.vs\"" : "\"_embedded/default.vs\"";
    const std::string cube = "{\"layer\": 2, \"start\": 0, \"duration\": 8, \"object\": \"cube.obj\",\n"
                             " \"shader\": {\"name\": [" +
                             vertex + ", \"probe.fs\"], \"programName\": \"probe\"}}";
    std::map<std::string, std::string> files = {{"probe.fs", fragment}};
    if (probe.vertexShader) {
        files["probe.vs"] = probe.vertexShader;
    }
    writeScene(spot ? demoWith(cube, SPOT_IN_INIT) : demoWith(probe.lights + cube), nlohmann::json::object(),
               files);
    playAt(2.0);
    ASSERT_TRUE(started) << log;
    expectCleanLog(log);
    const Light &light = LightManager::getInstance().getLight(0);

    // Points of the three faces in view, each where a pixel's centre meets the face.
    for (const glm::vec3 normal : {glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)}) {
        for (const glm::vec3 offset : {glm::vec3(0.3f, -0.4f, 0.2f), glm::vec3(-0.5f, 0.6f, -0.7f)}) {
            const glm::vec3 onFace = normal + offset * (glm::vec3(1.0f) - glm::abs(normal));
            const glm::ivec2 pixel = frame.pixelOf(onFace);
            const glm::vec3 point = frame.surfaceAt(pixel, normal, normal);
            const glm::vec3 expected = probe.expected(point, frame, light);
            const Rgba &drawn = frame.at(pixel.x, pixel.y);
            EXPECT_LE(largestDifference(rgb(drawn), expected) * 255.0f, probe.tolerance)
                << "at (" << point.x << ", " << point.y << ", " << point.z << "): " << drawn << ", expected "
                << expected.x * 255 << ", " << expected.y * 255 << ", " << expected.z * 255;
        }
    }
}

// The cube's texture coordinates: each face shows the whole picture, (0, 0) at the
// corner the OBJ file gives it.
glm::vec2 cubeTexCoord(const glm::vec3 &p) {
    if (p.x < -0.999f) {
        return {(p.z + 1.0f) / 2.0f, (p.y + 1.0f) / 2.0f};
    }
    if (p.y > 0.999f) {
        return {(p.x + 1.0f) / 2.0f, (1.0f - p.z) / 2.0f};
    }
    return {(p.x + 1.0f) / 2.0f, (p.y + 1.0f) / 2.0f};
}

glm::vec3 cubeNormal(const glm::vec3 &p) {
    if (p.x < -0.999f) {
        return {-1, 0, 0};
    }
    if (p.y > 0.999f) {
        return {0, 1, 0};
    }
    return {0, 0, 1};
}

const char *const ATTRIBUTES_VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec2 vertexTexCoord;
layout(location = 2) in vec3 vertexNormal;
uniform mat4 mvp;
out vec3 probed;
void main() {
    gl_Position = mvp * vec4(vertexPosition, 1.0);
    probed = ATTRIBUTE;
}
)";

std::string attributesShader(const std::string &attribute) {
    std::string text = ATTRIBUTES_VERTEX_SHADER;
    text.replace(text.find("ATTRIBUTE"), 9, attribute);
    return text;
}

const std::string NORMAL_ATTRIBUTE = attributesShader("vertexNormal * 0.5 + 0.5");
const std::string TEXCOORD_ATTRIBUTE = attributesShader("vec3(vertexTexCoord, 0.0)");

INSTANTIATE_TEST_SUITE_P(
    Player3dGuide, Player3dGuideProbeTest,
    testing::Values(
        Probe{"TexCoord", "in vec2 texCoord;\n", "texCoord, 0.0", COLOURED_SUN,
              [](const glm::vec3 &p, const Frame &, const Light &) { return glm::vec3(cubeTexCoord(p), 0.0f); }},
        Probe{"NormalAndEyeWithoutALight", "in vec3 normal;\nin vec3 eye;\n", "(normal + eye) * 0.25 + 0.5", "",
              [](const glm::vec3 &, const Frame &, const Light &) { return glm::vec3(0.5f, 0.5f, 1.0f); }},
        Probe{"NormalInViewSpace", "in vec3 normal;\n", "normal * 0.5 + 0.5", COLOURED_SUN,
              [](const glm::vec3 &p, const Frame &f, const Light &) {
                  return toColour(glm::mat3(f.view) * cubeNormal(p));
              }},
        Probe{"EyeInViewSpace", "in vec3 eye;\n", "eye * 0.5 + 0.5", COLOURED_SUN,
              [](const glm::vec3 &p, const Frame &f, const Light &) {
                  return toColour(glm::normalize(-glm::vec3(f.view * glm::vec4(p, 1.0f))));
              },
              nullptr, 5.0f},
        Probe{"ToLightInViewSpace", LIGHT_BLOCK, "normalize(lightIn[0].toLight) * 0.5 + 0.5", COLOURED_SUN,
              [](const glm::vec3 &, const Frame &f, const Light &l) {
                  return toColour(glm::normalize(glm::mat3(f.view) * -vec(l.getDirection())));
              }},
        Probe{"LightColours", LIGHT_BLOCK, "lightIn[0].ambient.r, lightIn[0].diffuse.g, lightIn[0].specular.b",
              COLOURED_SUN,
              [](const glm::vec3 &, const Frame &, const Light &l) {
                  return glm::vec3(colourOf(l.getAmbient()).r, colourOf(l.getDiffuse()).g,
                                   colourOf(l.getSpecular()).b);
              }},
        Probe{"NoVertexColourOnModels", "in vec4 vertexFragColor;\n",
              "vertexFragColor.r + vertexFragColor.g, vertexFragColor.b, vertexFragColor.a", COLOURED_SUN,
              [](const glm::vec3 &, const Frame &, const Light &) { return glm::vec3(0.0f, 0.0f, 1.0f); }},
        Probe{"ShadowPositionInTheLightsClipSpace", "in vec4 shadowPosition;\n",
              "shadowPosition.xyz / shadowPosition.w * 0.5 + 0.5", "spot",
              [](const glm::vec3 &p, const Frame &, const Light &l) {
                  // The light's camera: at the light, looking along its direction, 45
                  // degrees, the demo's aspect ratio, clip planes 0.1 and 1000.
                  const glm::vec3 position = vec(l.getPosition());
                  const glm::mat4 lightView =
                      glm::lookAt(position, position + vec(l.getDirection()), glm::vec3(0, 1, 0));
                  const glm::mat4 lightProjection = glm::perspective(
                      glm::radians(45.0f), static_cast<float>(DemoSettings::getInstance().graphics.aspectRatio),
                      0.1f, 1000.0f);
                  const glm::vec4 clip = lightProjection * lightView * glm::vec4(p, 1.0f);
                  return glm::vec3(clip) / clip.w * 0.5f + 0.5f;
              }},
        Probe{"NormalAttributeAtLocation2", "in vec3 probed;\n", "probed", COLOURED_SUN,
              [](const glm::vec3 &p, const Frame &, const Light &) { return toColour(cubeNormal(p)); },
              NORMAL_ATTRIBUTE.c_str()},
        Probe{"TexCoordAttributeAtLocation1", "in vec3 probed;\n", "probed", COLOURED_SUN,
              [](const glm::vec3 &p, const Frame &, const Light &) { return glm::vec3(cubeTexCoord(p), 0.0f); },
              TEXCOORD_ATTRIBUTE.c_str()}),
    [](const testing::TestParamInfo<Probe> &info) { return info.param.name; });

// A strip whose texture coordinates run from 0 to 2 across it, showing a picture whose
// left half is red and right half green, unlit, straight in front of the camera.
const char *const STRIP_OBJ = R"(mtllib strip.mtl
v -1 -0.5 0
v 1 -0.5 0
v 1 0.5 0
v -1 0.5 0
vt 0 0
vt 2 0
vt 2 1
vt 0 1
vn 0 0 1
o strip
usemtl Halves
f 1/1/1 2/2/1 3/3/1 4/4/1
)";

const char *const STRIP_MTL = "newmtl Halves\nKd 1 1 1\nmap_Kd halves.png\n";

const char *const STRIP_DEMO = R"(Demo.prototype.init = function() {
    var camera = new Camera();
    camera.setPerspective(0.8, Settings.demo.graphics.aspectRatio, 0.1, 100);
    camera.setPosition(0, 0, 3);
    camera.setLookAt(0, 0, 0);
    this.loader.setScene("main", {"useFbo": false});
    this.loader.addAnimation([{"layer": 1, "start": 0, "duration": 8, "object": "strip.obj"}]);
};
)";

struct WrapCase {
    const char *name;
    int wrap;  // -1: the default
    // What the strip shows where its texture coordinate u is 0.25, 0.75, 1.25 and 1.75:
    // 'r' red, 'g' green, '-' neither (the picture is not there).
    const char *shows;
};

void PrintTo(const WrapCase &c, std::ostream *out) {
    *out << c.name;
}

class Player3dGuideWrapTest : public Player3dGuideTest, public testing::WithParamInterface<WrapCase> {};

TEST_P(Player3dGuideWrapTest, TextureCoordinatesAboveOneFollowDefaultTextureWrap) {
    const WrapCase &c = GetParam();
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++) {
            pixels.insert(pixels.end(), {static_cast<uint8_t>(x < 4 ? 255 : 0), static_cast<uint8_t>(x < 4 ? 0 : 255),
                                         0, 255});
        }
    }
    std::unique_ptr<ImageStb> picture(ImageStb::newInstance(projectFile("halves.png")));
    ASSERT_TRUE(picture->write(8, 8, 4, pixels.data()));
    nlohmann::json graphics = nlohmann::json::object();
    if (c.wrap >= 0) {
        graphics["defaultTextureWrap"] = c.wrap;
    }
    writeScene(STRIP_DEMO, graphics, {{"strip.obj", STRIP_OBJ}, {"strip.mtl", STRIP_MTL}});
    playAt(1.0);
    ASSERT_TRUE(started) << log;
    expectCleanLog(log);
    for (int i = 0; i < 4; i++) {
        const float u = 0.25f + 0.5f * static_cast<float>(i);
        const Rgba &p = frame.atPoint({u - 1.0f, 0.0f, 0.0f});
        const char shown = p.r > 200 && p.g < 50 ? 'r' : (p.g > 200 && p.r < 50 ? 'g' : '-');
        EXPECT_EQ(shown, c.shows[i]) << "u " << u << ": " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Player3dGuide, Player3dGuideWrapTest,
                         testing::Values(WrapCase{"DefaultStretchesTheEdge", -1, "rggg"},
                                         WrapCase{"Repeat", 0, "rgrg"}, WrapCase{"MirroredRepeat", 1, "rggr"},
                                         WrapCase{"ClampToEdge", 2, "rggg"}, WrapCase{"ClampToBorder", 3, "rg--"}),
                         [](const testing::TestParamInfo<WrapCase> &info) { return info.param.name; });

// Shadows switched on in the default shader, as the guide's section on shadows does, on
// the example's pedestal under a light whose ambient light is bright: where the floating
// cube's shadow falls the plate is black.
TEST_F(Player3dGuideTest, AShadowedPixelLosesEveryLightAmbientIncluded) {
    const std::string shadowsOn =
        R"("shader": {"name": ["_embedded/default.vs", "_embedded/default.fs"], "programName": "Default",
                      "variable": [{"name": "drawShadows", "type": "int", "value": [1]},
                                   {"name": "shadow10", "type": "int", "value": [10]}]})";
    const std::string init = R"(
    var spot = new Light(0);
    spot.setType(Light.type.SPOT);
    spot.setPosition(-3, 7, 4);
    spot.setDirection(3, -7, -4);
    spot.setAmbientColor(230, 230, 230, 255);
    spot.setDiffuseColor(255, 255, 255, 255);
    spot.setGenerateShadowMap(true);
    spot.enable();
    camera.setPosition(2, 5, 9);
    camera.setLookAt(0, 0.5, 0);
)";
    copyExamplePedestal();
    writeScene(demoWith("{\"layer\": 2, \"start\": 0, \"duration\": 8, \"object\": \"models/pedestal.obj\",\n" +
                            shadowsOn + "}",
                        init));
    playAt(1.0);
    ASSERT_TRUE(started) << log;
    expectCleanLog(log);
    // The floating cube at (1.5, 2.2, 0.5) throws its shadow to (3.56, 0, -1.1).
    const Rgba &shadowed = frame.atPoint({3.56f, 0.0f, -1.1f});
    EXPECT_LE(std::max({shadowed.r, shadowed.g, shadowed.b}), 1) << shadowed;
    // Out of the shadow the plate has at least its ambient light: its material's "Ka"
    // 0.3 times the light's 230.
    const Rgba &lit = frame.atPoint({2.5f, 0.0f, 1.5f});
    EXPECT_GE(lit.r, 0.3 * 230 - 2) << lit;
}

// The guide's shader of its own that reads the shadow map, drawn as the guide's definition
// says on the example's pedestal (in place of the guide's cube) under a spot light that
// casts shadows: the plate, which has no picture (white), is white where lit and a third
// of that where the floating cube's shadow falls.
TEST_F(Player3dGuideTest, TheGuidesShadowReadingShaderDrawsALitAndAShadowedPixel) {
    const std::string shader = guideFile("shadowed.fs");
    std::string definition = guideBlockWith("\"shadowed.fs\"");
    ASSERT_FALSE(shader.empty()) << "the guide prints no \"shadowed.fs\"";
    ASSERT_FALSE(definition.empty()) << "the guide prints no definition that draws with shadowed.fs";
    const size_t cube = definition.find("\"cube.obj\"");
    ASSERT_NE(cube, std::string::npos) << definition;
    definition.replace(cube, 10, "\"models/pedestal.obj\"");
    const std::string init = R"(
    var spot = new Light(0);
    spot.setType(Light.type.SPOT);
    spot.setPosition(-3, 7, 4);
    spot.setDirection(3, -7, -4);
    spot.setGenerateShadowMap(true);
    spot.enable();
    camera.setPosition(2, 5, 9);
    camera.setLookAt(0, 0.5, 0);
)";
    copyExamplePedestal();
    writeScene(demoWith(definition, init), nlohmann::json::object(), {{"shadowed.fs", shader}});
    playAt(1.0);
    ASSERT_TRUE(started) << log;
    expectCleanLog(log);
    // The floating cube at (1.5, 2.2, 0.5) throws its shadow to (3.56, 0, -1.1).
    const Rgba &shadowed = frame.atPoint({3.56f, 0.0f, -1.1f});
    const Rgba &lit = frame.atPoint({2.5f, 0.0f, 1.5f});
    for (const int channel : {lit.r, lit.g, lit.b}) {
        EXPECT_NEAR(channel, 255, 2) << lit;
    }
    for (const int channel : {shadowed.r, shadowed.g, shadowed.b}) {
        EXPECT_NEAR(channel, 85, 2) << shadowed;
    }
}

// Lights as the guide numbers them: light 4 switched on after lights 0 to 3 asks for
// five lights, refused at the default maximum of four with the lights that were on left
// on; light 2 given values while only light 0 has any is refused, and its values go to
// light 0.
struct LightCase {
    const char *name;
    const char *definitions;
    const char *error;
    uint32_t lightsOn;
    uint32_t directedLight;
};

void PrintTo(const LightCase &c, std::ostream *out) {
    *out << c.name;
}

class Player3dGuideLightTest : public Player3dGuideTest, public testing::WithParamInterface<LightCase> {};

TEST_P(Player3dGuideLightTest, LightsAreNumberedFromZeroAndAtMostFourAreOn) {
    const LightCase &c = GetParam();
    writeScene(demoWith(std::string(c.definitions) +
                        "        {\"layer\": 2, \"start\": 0, \"duration\": 8, \"object\": \"cube.obj\"}"));
    playAt(1.0);
    ASSERT_TRUE(started) << log;
    EXPECT_NE(log.find(c.error), std::string::npos) << log;
    EXPECT_EQ(DemoSettings::getInstance().graphics.maxActiveLightCount, 4u);
    LightManager &lights = LightManager::getInstance();
    EXPECT_EQ(lights.getStoredActiveLightCount(), c.lightsOn);
    // The last light definition's direction, (1, -1, 0), landed on this light.
    const Vector3 &direction = lights.getLight(c.directedLight).getDirection();
    EXPECT_EQ(glm::vec3(vec(direction)), glm::vec3(1, -1, 0));
}

std::string lightDefinition(int index, const char *action, const char *direction) {
    return std::string("        {\"layer\": 1, \"start\": 0, \"duration\": 8, \"light\": {\"index\": ") +
           std::to_string(index) + (action ? std::string(", \"action\": \"") + action + "\"" : "") +
           "},\n         \"direction\": [{" + direction + "}]},\n";
}

const std::string FOUR_THEN_FIFTH = lightDefinition(0, "begin", "\"x\": 0, \"y\": -1, \"z\": 0") +
                                    lightDefinition(1, "begin", "\"x\": 0, \"y\": -1, \"z\": 1") +
                                    lightDefinition(2, "begin", "\"x\": 0, \"y\": 0, \"z\": -1") +
                                    lightDefinition(3, "begin", "\"x\": -1, \"y\": 0, \"z\": 0") +
                                    lightDefinition(4, "begin", "\"x\": 1, \"y\": -1, \"z\": 0");
const std::string TWO_AFTER_ZERO = lightDefinition(0, "begin", "\"x\": 0, \"y\": -1, \"z\": 0") +
                                   lightDefinition(2, nullptr, "\"x\": 1, \"y\": -1, \"z\": 0");

INSTANTIATE_TEST_SUITE_P(
    Player3dGuide, Player3dGuideLightTest,
    testing::Values(LightCase{"LightFourAfterZeroToThree", FOUR_THEN_FIFTH.c_str(),
                              "Attempted to set more lights than allowed. maxActiveLightCount:4, activeLightCount:5",
                              4, 4},
                    LightCase{"LightTwoWhileOnlyZeroHasValues", TWO_AFTER_ZERO.c_str(),
                              "Attempted to get light that has not been initialized. lightIndex:2, lights:1", 1, 0}),
    [](const testing::TestParamInfo<LightCase> &info) { return info.param.name; });

// A saved model in tool mode.
class Player3dGuideReloadTest : public Player3dGuideTest {
protected:
    void SetUp() override {
        Player3dGuideTest::SetUp();
        toolMode();
    }

    static void toolMode() {
        GuiSettings &gui = GuiSettings::getInstance();
        gui.tool = true;
        gui.glslValidator = false;
        gui.fileRefreshThreadSleep = 5;
        gui.fileModifyGracePeriod = 5;
        gui.largeFileModifyGracePeriod = 10;
        LoggerSettings::getInstance().showMessageBox = false;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_INFO;
    }

    // Frames until the watcher has walked the files `walks` more times.
    static bool framesForWalks(uint64_t walks) {
        const uint64_t target = FileRefreshManager::getInstance().getWalkCount() + walks;
        const uint64_t deadline = SystemTime::getMonotonicTimeInMilliseconds() + 60000;
        while (FileRefreshManager::getInstance().getWalkCount() < target) {
            if (SystemTime::getMonotonicTimeInMilliseconds() > deadline) {
                return false;
            }
            player().processFrame();
        }
        return true;
    }

    // As editors that save safely do: the new text under another name, renamed over.
    void save(const std::string &name, const std::string &text) {
        writeTextFile(projectFile(name + ".saving"), text);
        ASSERT_EQ(std::rename(projectFile(name + ".saving").c_str(), projectFile(name).c_str()), 0);
    }

    // The width in pixels of what is drawn over the guide's background.
    static int drawnWidth(const Frame &frame) {
        int left = frame.width;
        int right = -1;
        for (int y = 0; y < frame.height; y++) {
            for (int x = 0; x < frame.width; x++) {
                const Rgba &p = frame.at(x, y);
                if (std::abs(p.r - 13) > 2 || std::abs(p.g - 18) > 2 || std::abs(p.b - 31) > 2) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return right - left + 1;
    }

    // The same for a cube of the given half size, projected.
    static int cubeWidth(const Frame &frame, float half) {
        int left = frame.width;
        int right = -1;
        for (int corner = 0; corner < 8; corner++) {
            const glm::ivec2 pixel = frame.pixelOf(glm::vec3((corner & 1) ? half : -half, (corner & 2) ? half : -half,
                                                             (corner & 4) ? half : -half));
            left = std::min(left, pixel.x);
            right = std::max(right, pixel.x);
        }
        return right - left + 1;
    }

    // The guide's cube.obj at half its size.
    static std::string halfCube() {
        std::istringstream lines(readTextFile(EXAMPLE + "/cube.obj"));
        std::ostringstream half;
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string kind;
            float x, y, z;
            if (words >> kind && kind == "v" && words >> x >> y >> z) {
                half << "v " << x / 2 << " " << y / 2 << " " << z / 2 << "\n";
            } else {
                half << line << "\n";
            }
        }
        return half.str();
    }

    static std::string cubeDemo(const std::string &model) {
        return demoWith(std::string(SUNLIGHT) + "        {\"layer\": 2, \"start\": 0, \"duration\": 8, \"object\": \"" +
                        model + "\"}");
    }
};

TEST_F(Player3dGuideReloadTest, ASavedModelDrawsAsFirstImportedUntilItIsLoadedUnderANewNameOrTheProgramStartsAgain) {
    writeScene(cubeDemo("cube.obj"));
    log = captureStandardOutput([&] {
        startPaused();
        if (!started) {
            return;
        }
        const Frame before = frameAt(2.0);
        EXPECT_NEAR(drawnWidth(before), cubeWidth(before, 1.0f), 2);

        // Saved at half its size: read again, drawn as before.
        save("cube.obj", halfCube());
        ASSERT_TRUE(framesForWalks(3));
        EXPECT_NEAR(drawnWidth(frameAt(2.0)), cubeWidth(before, 1.0f), 2) << "after the save";

        // Every file reloaded (Ctrl+5), Demo.js with them: still as before.
        Input::refresh();
        player().processFrame();
        EXPECT_NEAR(drawnWidth(frameAt(2.0)), cubeWidth(before, 1.0f), 2) << "after the reload shortcut";

        // Under a new name, named by a saved Demo.js: imported.
        save("cube-small.obj", halfCube());
        save("Demo.js", cubeDemo("cube-small.obj"));
        ASSERT_TRUE(framesForWalks(3));
        const Frame renamed = frameAt(2.0);
        EXPECT_NEAR(drawnWidth(renamed), cubeWidth(renamed, 0.5f), 2) << "loaded under a new name";

        // The program started again on the saved cube.obj.
        save("Demo.js", cubeDemo("cube.obj"));
        player().exit();
        started = false;
        resetEngineState();
        showMenu() = false;
        toolMode();
        WindowSettings &window = WindowSettings::getInstance();
        window.fullscreen = false;
        window.verticalSync = false;
        window.setDimensions(WIDTH, HEIGHT);
        player().scheduleLoad();
        startPaused();
        if (started) {
            const Frame restarted = frameAt(2.0);
            EXPECT_NEAR(drawnWidth(restarted), cubeWidth(restarted, 0.5f), 2) << "after a fresh start";
        }
    });
    ASSERT_TRUE(started) << log;
    EXPECT_NE(log.find("Reloading file '" + projectFile("cube.obj") + "'"), std::string::npos) << log;
    EXPECT_NE(log.find("User requested reload"), std::string::npos) << log;
}

}  // namespace
