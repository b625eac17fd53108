// The README's 3D scene, played as the guide prints it: the files the section on 3D
// scenes shows (Demo.js, script.json, cube.mtl) are taken out of README.md, the model,
// its picture and the track file come from examples/3d-scene, the folder the guide sends
// readers to, and two frames are read back: the cube stands where the camera that the
// track placed sees it, textured, and brighter on the sides that face the light.
#include "support/BuildPaths.h"
#include "support/PlayerTestSupport.h"
#include "support/ReadmeExample.h"

#include "graphics/LightManager.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace {

const std::string EXAMPLE = std::string(engineSourceDir) + "/examples/3d-scene";

TEST(Player3dSceneFilesTest, ReadmePrintsTheExampleFoldersFiles) {
    const std::map<std::string, std::string> printed = readmeFiles("## 3D scenes");
    for (const char *name : {"Demo.js", "script.json", "cube.mtl"}) {
        ASSERT_EQ(printed.count(name), 1u) << name << " is not printed in the README's section on 3D scenes";
        EXPECT_EQ(printed.at(name), readTextFile(EXAMPLE + "/" + name)) << name;
    }
}

struct Bounds {
    glm::vec3 min{1e9f};
    glm::vec3 max{-1e9f};
};

// The corners of the model, from the "v" lines of its OBJ file.
Bounds modelBounds(const std::string &path) {
    Bounds bounds;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string kind;
        glm::vec3 v;
        if (words >> kind && kind == "v" && words >> v.x >> v.y >> v.z) {
            bounds.min = glm::min(bounds.min, v);
            bounds.max = glm::max(bounds.max, v);
        }
    }
    return bounds;
}

// One drawn frame and the track's value at its time.
struct Frame : SceneFrame {
    Frame() = default;
    Frame(SceneFrame frame) : SceneFrame(std::move(frame)) {}

    double track = 0.0;

    // The rectangle of the pixels that are not the background, as (left, bottom, right,
    // top) with the right and top edges outside it.
    glm::vec4 drawnBox(const std::function<bool(const Rgba &)> &isBackground) const {
        glm::vec4 box(static_cast<float>(width), static_cast<float>(height), 0.0f, 0.0f);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                if (!isBackground(at(x, y))) {
                    box = glm::vec4(std::min(box.x, static_cast<float>(x)), std::min(box.y, static_cast<float>(y)),
                                    std::max(box.z, x + 1.0f), std::max(box.w, y + 1.0f));
                }
            }
        }
        return box;
    }

    // The same rectangle for the corners of a box of the scene, projected.
    glm::vec4 projectedBox(const Bounds &bounds) const {
        glm::vec4 box(1e9f, 1e9f, -1e9f, -1e9f);
        for (int corner = 0; corner < 8; corner++) {
            const glm::vec2 point = project({(corner & 1) ? bounds.max.x : bounds.min.x,
                                             (corner & 2) ? bounds.max.y : bounds.min.y,
                                             (corner & 4) ? bounds.max.z : bounds.min.z});
            box = glm::vec4(std::min(box.x, point.x), std::min(box.y, point.y), std::max(box.z, point.x),
                            std::max(box.w, point.y));
        }
        return box;
    }

    // The mean brightness of the 5 x 5 pixels around a point of the scene.
    double brightnessAround(const glm::vec3 &point) const {
        const glm::vec2 centre = project(point);
        double sum = 0.0;
        for (int dy = -2; dy <= 2; dy++) {
            for (int dx = -2; dx <= 2; dx++) {
                const Rgba &p = at(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy);
                sum += (p.r + p.g + p.b) / 3.0;
            }
        }
        return sum / 25.0;
    }
};

class Player3dSceneTest : public PlayerSceneTest {
protected:
    // The README's files, and the example folder's other files beside them.
    void startExample() {
        printed = readmeFiles("## 3D scenes");
        ASSERT_FALSE(printed.empty()) << "the README has no section on 3D scenes with files";
        writeExampleProject(printed, EXAMPLE, scratch->path());
        startPaused();
    }

    // The frame of one demo time, and the track's value then.
    static Frame frameAt(double seconds) {
        Frame frame = PlayerTest::frameAt(seconds);
        frame.track = std::stod(scriptValue("Sync.getSyncValue('camera:x')"));
        return frame;
    }

    std::map<std::string, std::string> printed;
};

TEST_F(Player3dSceneTest, TheCubeIsDrawnLitAndTexturedWhereTheTrackPutsTheCamera) {
    std::vector<Frame> frames;
    const std::string log = captureStandardOutput([&] {
        startExample();
        // The track moves the camera from the cube's left to its right.
        if (started) {
            frames = {frameAt(1.0), frameAt(7.0)};
        }
    });
    ASSERT_TRUE(started) << log;
    for (const char *level : {"WARNING:\n", "ERROR:\n", "FATAL:\n"}) {
        EXPECT_EQ(log.find(level), std::string::npos) << log;
    }

    const Bounds cube = modelBounds(EXAMPLE + "/cube.obj");
    const glm::vec3 middle = (cube.min + cube.max) / 2.0f;
    const glm::vec3 half = (cube.max - cube.min) / 2.0f;
    ASSERT_GT(half.x, 0.0f);
    const nlohmann::json clear = nlohmann::json::parse(printed.at("script.json"))["graphics"]["clearColor"];
    auto byte = [](double value) { return static_cast<int>(value * 255.0 + 0.5); };
    const int background[3] = {byte(clear["r"]), byte(clear["g"]), byte(clear["b"])};
    auto isBackground = [&](const Rgba &p) {
        return std::abs(p.r - background[0]) <= 2 && std::abs(p.g - background[1]) <= 2 &&
               std::abs(p.b - background[2]) <= 2;
    };

    const Light &light = LightManager::getInstance().getLight(0);
    const glm::vec3 toLight = -glm::normalize(
        glm::vec3(light.getDirection().x, light.getDirection().y, light.getDirection().z));
    const glm::vec3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<double> lit;
    std::vector<double> unlit;

    for (size_t i = 0; i < frames.size(); i++) {
        const Frame &frame = frames[i];
        SCOPED_TRACE(i == 0 ? "at 1 s" : "at 7 s");
        ASSERT_EQ(frame.width, WIDTH);
        EXPECT_NEAR(frame.eye.x, frame.track, 1e-4) << "the camera follows the track";
        EXPECT_TRUE(i == 0 ? frame.eye.x < cube.min.x : frame.eye.x > cube.max.x) << frame.eye.x;

        // The cube covers what its corners project to, and the clear colour is all around.
        EXPECT_TRUE(isBackground(frame.at(0, 0)) && isBackground(frame.at(WIDTH - 1, HEIGHT - 1)))
            << frame.at(0, 0);
        const glm::vec4 drawn = frame.drawnBox(isBackground);
        const glm::vec4 projected = frame.projectedBox(cube);
        for (int edge = 0; edge < 4; edge++) {
            EXPECT_NEAR(drawn[edge], projected[edge], 2.0) << "edge " << edge;
        }

        // The texture's checker of orange and blue-green squares, four by four, upright on
        // the front face: crate.png's lower left square is blue-green.
        for (int row = 0; row < 4; row++) {
            for (int column = 0; column < 4; column++) {
                const glm::vec3 point(cube.min.x + (column + 0.5f) / 4.0f * 2.0f * half.x,
                                      cube.min.y + (row + 0.5f) / 4.0f * 2.0f * half.y, cube.max.z);
                const glm::vec2 at = frame.project(point);
                const Rgba &p = frame.at(static_cast<int>(at.x), static_cast<int>(at.y));
                const bool isOrange = p.r > p.b + 30;
                EXPECT_TRUE(isOrange || p.b > p.r + 30) << p;
                EXPECT_EQ(isOrange, (row + column) % 2 == 1) << "square " << column << ", " << row << ": " << p;
            }
        }

        // The faces the camera sees, by how they face the light.
        for (const glm::vec3 &normal : normals) {
            const glm::vec3 centre = middle + normal * half;
            if (glm::dot(normal, frame.eye - centre) <= 0.0f) {
                continue;
            }
            const double facing = glm::dot(normal, toLight);
            if (facing > 0.3) {
                lit.push_back(frame.brightnessAround(centre));
            } else if (facing < 0.0) {
                unlit.push_back(frame.brightnessAround(centre));
            }
        }
    }
    ASSERT_FALSE(lit.empty());
    ASSERT_FALSE(unlit.empty());
    const double dimmestLit = *std::min_element(lit.begin(), lit.end());
    const double brightestUnlit = *std::max_element(unlit.begin(), unlit.end());
    EXPECT_GT(dimmestLit, 1.5 * brightestUnlit);
    // The ambient light still shows the sides the light does not reach.
    EXPECT_GT(brightestUnlit, (background[0] + background[1] + background[2]) / 3.0 + 5.0);
}

}  // namespace
