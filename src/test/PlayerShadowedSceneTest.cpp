// A pillar on a plate, lit by a spot light that casts shadows and seen by a camera that a
// sync track moves: the README's post-processing recipe (examples/post-processing, its
// printed files taken out of README.md) and other ways of drawing the same scene, each
// read back at two camera positions. The shadow falls where the light puts it whatever
// the camera does, and only what is drawn outside the demo's framebuffers, after the
// last of them is unbound, casts it.
#include "support/BuildPaths.h"
#include "support/PlayerTestSupport.h"
#include "support/ReadmeExample.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <ostream>
#include <utility>
#include <vector>

namespace {

const std::string EXAMPLE = std::string(engineSourceDir) + "/examples/post-processing";
const char *const SECTION = "### Post-processing";

TEST(PlayerPostProcessingFilesTest, ReadmePrintsTheExampleFoldersFiles) {
    const std::map<std::string, std::string> printed = readmeFiles(SECTION);
    for (const char *name : {"Demo.js", "post.fs"}) {
        ASSERT_EQ(printed.count(name), 1u) << name << " is not printed in the README's " << SECTION;
        EXPECT_EQ(printed.at(name), readTextFile(EXAMPLE + "/" + name)) << name;
    }
}

// The camera and the light as the example has them, in layer 1; the model with the
// shadow lookup, in layer 3.
const std::string CAMERA_AND_LIGHT = R"(
    {"layer": 1, "start": 0, "duration": 8, "camera": "eye",
     "perspective": [{"fov": 0.8, "near": 0.1, "far": 100}],
     "position": [{"x": "{ return Sync.getSyncValue('camera:x'); }", "y": 5, "z": 8}],
     "target": [{"x": 0, "y": 0.5, "z": 0}]},
    {"layer": 1, "start": 0, "duration": 8, "light": {"index": 0, "action": "begin"},
     "lightType": Light.type.SPOT, "generateShadowMap": true,
     "position": [{"x": 4, "y": 7, "z": 1}], "direction": [{"x": -4, "y": -7, "z": -1}],
     "ambientColor": [{"r": 60, "g": 60, "b": 70}], "diffuseColor": [{"r": 255, "g": 240, "b": 220}],
     "specularColor": [{"r": 40, "g": 40, "b": 40}]},
)";
const std::string SHADOWED_MODEL = R"(
    {"layer": 3, "start": 0, "duration": 8, "object": "pillar.obj",
     "shader": {"name": ["_embedded/default.vs", "_embedded/default.fs"], "programName": "Default",
                "variable": [{"name": "drawShadows", "type": "int", "value": [1]},
                             {"name": "shadow10", "type": "int", "value": [10]}]}}
)";

// A Demo.js whose init declares the camera's track and then runs `body`.
std::string demoWith(const std::string &body) {
    return "Demo.prototype.init = function() {\n"
           "    Sync.addSync([{\"name\": \"camera:x\", \"type\": \"rocket\"}]);\n" +
           body + "};\n";
}

// The example's post-processing pass over the framebuffer `name`.
std::string postPass(const std::string &layer, const std::string &name) {
    return R"({"layer": )" + layer + R"(, "start": 0, "duration": 8, "fbo": {"name": ")" + name +
           R"(", "action": "draw"},
     "shader": {"name": ["_embedded/default.vs", "post.fs"], "programName": "post"}})";
}

// An "fbo" definition for the framebuffer "picture" in `layer`.
std::string pictureFbo(const std::string &layer, const std::string &action) {
    return R"({"layer": )" + layer + R"(, "start": 0, "duration": 8, "fbo": {"name": "picture", "action": ")" +
           action + R"("}},)";
}

struct Case {
    const char *name;
    // Empty for the README's Demo.js.
    std::string demo;
    // The README's Demo.js with its scene "casters" moved before the scene "main".
    bool castersFirst;
    // Whether the post-processing pass (post.fs) makes the picture.
    bool postProcessed;
    bool shadowed;
};

const Case CASES[] = {
    {"StraightIntoThePicture",
     demoWith(R"(this.loader.setScene("main", {"useFbo": false});
    this.loader.addAnimation([)" + CAMERA_AND_LIGHT + SHADOWED_MODEL + "]);\n"),
     false, false, true},
    {"TheReadmesRecipe", "", false, true, true},
    // Unbinding the scene's framebuffer clears the shadow map the casters drew.
    {"TheReadmesRecipeWithItsCastersFirst", "", true, true, false},
    // The model only in a framebuffer: during the shadow pass it draws its depth there,
    // and the shadow map stays empty.
    {"OnlyInsideTheScenesFramebuffer",
     demoWith(R"(this.loader.setScene("main");
    this.loader.addAnimation([)" + CAMERA_AND_LIGHT + SHADOWED_MODEL + R"(]);
    this.loader.setScene("post", {"useFbo": false});
    this.loader.addAnimation([)" + postPass("1", "mainSceneFbo") + R"(]);
    this.loader.addSceneToTimeline([{"scene": "main", "layer": 1}, {"scene": "post", "layer": 2}]);
)"),
     false, true, false},
    {"OnlyBetweenAnFboBeginAndUnbind",
     demoWith(R"(this.loader.setScene("main", {"useFbo": false});
    this.loader.addAnimation([)" + CAMERA_AND_LIGHT + pictureFbo("2", "begin") + SHADOWED_MODEL + "," +
              pictureFbo("4", "unbind") + postPass("5", "picture") + "]);\n"),
     false, true, false},
};

void PrintTo(const Case &demo, std::ostream *out) {
    *out << demo.name;
}

struct Frame : SceneFrame {
    Frame() = default;
    Frame(SceneFrame frame) : SceneFrame(std::move(frame)) {}

    // The mean brightness of the 3 x 3 pixels where a point of the scene shows.
    double brightnessAt(const glm::vec3 &point) const {
        const glm::ivec2 centre = pixelOf(point);
        double sum = 0.0;
        for (int dy = -1; dy <= 1; dy++) {
            for (int dx = -1; dx <= 1; dx++) {
                const Rgba &p = at(centre.x + dx, centre.y + dy);
                sum += (p.r + p.g + p.b) / 3.0;
            }
        }
        return sum / 9.0;
    }
};

class PlayerShadowedSceneTest : public PlayerSceneTest, public ::testing::WithParamInterface<Case> {
protected:
    void startDemo() {
        std::map<std::string, std::string> files = readmeFiles(SECTION);
        ASSERT_EQ(files.count("Demo.js"), 1u) << "the README's " << SECTION << " prints no Demo.js";
        std::string &demo = files["Demo.js"];
        if (GetParam().castersFirst) {
            const std::string second = R"({"scene": "casters", "layer": 2})";
            const size_t at = demo.find(second);
            ASSERT_NE(at, std::string::npos) << "the README's Demo.js has no " << second;
            demo.replace(at, second.size(), R"({"scene": "casters", "layer": 0})");
        } else if (!GetParam().demo.empty()) {
            demo = GetParam().demo;
        }
        settings = nlohmann::json::parse(readTextFile(EXAMPLE + "/script.json"));
        writeExampleProject(files, EXAMPLE, scratch->path());
        startPaused();
    }

    nlohmann::json settings;
};

TEST_P(PlayerShadowedSceneTest, ThePillarsShadowFallsWhereTheLightPutsIt) {
    const Case &demo = GetParam();
    std::vector<Frame> frames;
    const std::string log = captureStandardOutput([&] {
        startDemo();
        // The track moves the camera from x = -4 to x = 4.
        if (started) {
            frames = {frameAt(1.0), frameAt(7.0)};
        }
    });
    ASSERT_TRUE(started) << log;
    for (const char *level : {"WARNING:\n", "ERROR:\n", "FATAL:\n"}) {
        EXPECT_EQ(log.find(level), std::string::npos) << log;
    }

    // The light at (4, 7, 1) throws the pillar's shadow (it stands from -0.5 to 0.5 in x
    // and z, 2 high) onto the plate towards -x: (-1, 0, 0) lies in it, (-1, 0, 1.5) in
    // front of it is open to the light. Both camera positions see both points.
    const glm::vec3 inShadow(-1.0f, 0.0f, 0.0f);
    const glm::vec3 open(-1.0f, 0.0f, 1.5f);
    const nlohmann::json &clear = settings["graphics"]["clearColor"];
    const double background =
        (clear["r"].get<double>() + clear["g"].get<double>() + clear["b"].get<double>()) / 3.0 * 255.0;
    for (size_t i = 0; i < frames.size(); i++) {
        const Frame &frame = frames[i];
        SCOPED_TRACE(i == 0 ? "at 1 s" : "at 7 s");
        EXPECT_TRUE(i == 0 ? frame.eye.x < -3.0f : frame.eye.x > 3.0f) << "the track moves the camera: "
                                                                      << frame.eye.x;
        const double lit = frame.brightnessAt(open);
        const double shaded = frame.brightnessAt(inShadow);
        EXPECT_GT(lit, 100.0);
        if (demo.shadowed) {
            // A shadowed pixel loses every light, the ambient one included.
            EXPECT_LT(shaded, 10.0) << "lit: " << lit;
        } else {
            EXPECT_GT(shaded, 0.7 * lit);
        }
        // The upper left corner shows the background: as it is, or halved by post.fs's
        // vignette.
        const Rgba &corner = frame.at(0, HEIGHT - 1);
        const double cornerBrightness = (corner.r + corner.g + corner.b) / 3.0;
        EXPECT_NEAR(cornerBrightness, demo.postProcessed ? background / 2.0 : background, 3.0) << corner;
    }
}

INSTANTIATE_TEST_SUITE_P(Demos, PlayerShadowedSceneTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

}  // namespace
