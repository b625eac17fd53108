// The engine's named profiler blocks, seen in the capture of a small drawing demo
// played by the real player: each block is recorded under its exact name, and blocks
// that run inside one another nest one level deeper.
#include "support/PlayerTestSupport.h"

#include "graphics/ShaderProgramOpenGl.h"
#include "io/MemoryManager.h"
#include "profiler/Profiler.h"

#include <set>
#include <sstream>
#include <vector>

namespace {

// One "block" line of the capture, with its fields in the order they appear on the line: thread
// index, nesting depth, begin and end times, then the name.
struct Record {
    unsigned thread;
    unsigned depth;
    unsigned long long begin;
    unsigned long long end;
    std::string name;
};

// Reads the capture one line at a time and keeps only the lines whose first word is "block" and
// whose four numbers all parse; the header, thread lines and "end" are skipped. For example,
// "block 0 1 5 9 inner name" gives thread 0, depth 1, begin 5, end 9 and name "inner name".
std::vector<Record> blocksOf(const std::string &capture) {
    std::vector<Record> records;
    std::istringstream lines(capture);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind;
        Record record;
        if (fields >> kind && kind == "block" &&
            fields >> record.thread >> record.depth >> record.begin >> record.end) {
            // Drops the single space after the end time, so the name keeps any spaces of its own
            // but gains no leading one.
            fields.get();
            std::getline(fields, record.name);
            records.push_back(record);
        }
    }
    return records;
}

// Whether `inner` ran directly inside `outer`: same thread, one level deeper, within its time.
bool directlyInside(const Record &inner, const Record &outer) {
    // Both bounds are inclusive, so an inner block that begins or ends on the same tick as its
    // outer block still counts as inside.
    return inner.thread == outer.thread && inner.depth == outer.depth + 1 && outer.begin <= inner.begin &&
           inner.end <= outer.end;
}

// Draws into a framebuffer of its own with the immediate mode, samples that
// framebuffer's textures and switches to the 3D view; the player adds its own passes.
const char *const DRAWING_DEMO = R"(
Demo.prototype.init = function() { this.pass = fboInit("profiledPass").ptr; };
Demo.prototype.postInit = function() {};
Demo.prototype.run = function() {
    fboBind(this.pass);
    glBegin(GL_TRIANGLES);
    glVertex2f(0, 0);
    glVertex2f(32, 0);
    glVertex2f(0, 18);
    glEnd();
    fboUnbind(this.pass);
    fboBindTextures(this.pass);
    fboUnbindTextures(this.pass);
    perspective2dEnd();
};
Demo.prototype.deinit = function() {};
)";

// Every name here must show up in the capture of the demo below; the comments group them by the
// part of the engine they come from.
const char *const BLOCK_NAMES[] = {
    // the player
    "EnginePlayer::init",
    "EnginePlayer::load",
    "frame",
    "Demo render",
    "EnginePlayer::exit",
    // the matrix stack
    "TransformationMatrixGlm::push",
    "TransformationMatrixGlm::pop",
    "TransformationMatrixGlm::perspective2d",
    "TransformationMatrixGlm::perspective3d",
    "TransformationMatrixGlm::calculateMvp",
    // textures
    "TextureOpenGl::generate",
    "TextureOpenGl::free",
    "TextureOpenGl::bind",
    "TextureOpenGl::unbind",
    "TextureOpenGl::create",
    // framebuffers
    "FboOpenGl::generate",
    "FboOpenGl::free",
    "FboOpenGl::bind",
    "FboOpenGl::unbind",
    "FboOpenGl::start",
    "FboOpenGl::end",
    "FboOpenGl::textureBind",
    "FboOpenGl::textureUnbind",
    // meshes
    "Mesh::generate",
    "Mesh::free",
    "Mesh::draw",
    "Mesh::begin",
    "Mesh::end",
    // textured quads
    "TexturedQuad::init",
    "TexturedQuad::draw",
    // shader programs and their automatic uniforms
    "ShaderProgramOpenGl::free",
    "ShaderProgramOpenGl::generate",
    "ShaderProgramOpenGl::attach",
    "ShaderProgramOpenGl::detach",
    "ShaderProgramOpenGl::link",
    "ShaderProgramOpenGl::containsUniform",
    "ShaderProgramOpenGl::bind",
    "ShaderProgramOpenGl::unbind",
    "ShaderProgramOpenGl::determineUniforms",
    "ShaderProgramOpenGl::assignUniforms",
};

// Operations that call one another, inner first.
const std::pair<const char *, const char *> NESTED_BLOCKS[] = {
    {"Demo render", "frame"},
    {"Mesh::generate", "Mesh::end"},
    {"Mesh::draw", "Mesh::end"},
    {"Mesh::free", "Mesh::generate"},
    {"Mesh::draw", "TexturedQuad::draw"},
    {"TransformationMatrixGlm::push", "TexturedQuad::draw"},
    {"Mesh::generate", "TexturedQuad::init"},
    {"TextureOpenGl::create", "FboOpenGl::generate"},
    {"TextureOpenGl::generate", "TextureOpenGl::create"},
    {"FboOpenGl::bind", "FboOpenGl::start"},
    {"FboOpenGl::unbind", "FboOpenGl::end"},
    {"TextureOpenGl::bind", "FboOpenGl::textureBind"},
    {"TextureOpenGl::unbind", "FboOpenGl::textureUnbind"},
    {"ShaderProgramOpenGl::generate", "ShaderProgramOpenGl::link"},
    {"ShaderProgramOpenGl::free", "ShaderProgramOpenGl::generate"},
    {"ShaderProgramOpenGl::attach", "ShaderProgramOpenGl::link"},
    {"ShaderProgramOpenGl::detach", "ShaderProgramOpenGl::link"},
    {"ShaderProgramOpenGl::determineUniforms", "ShaderProgramOpenGl::link"},
    {"TransformationMatrixGlm::calculateMvp", "ShaderProgramOpenGl::assignUniforms"},
};

class ProfilerBlocksTest : public PlayerTest {
protected:
    // Turns the profiler off even when the test fails before it does so itself, so no later test
    // runs with profiling on.
    void TearDown() override {
        PlayerTest::TearDown();
        profiler::setEnabled(false);
    }
};

TEST_F(ProfilerBlocksTest, DrawingDemoCaptureHoldsEveryNamedBlockProperlyNested) {
    // Enabled before the player starts, so the init and load blocks are recorded too.
    profiler::setEnabled(true);
    profiler::registerThread("Main");
    TinyProject project;
    project.demo = DRAWING_DEMO;
    startPlayer(project);
    // Three frames, so the per-frame blocks are recorded more than once.
    for (int frame = 0; frame < 3; frame++) {
        player().processFrame();
    }
    // Calling containsUniform is also what records the "ShaderProgramOpenGl::containsUniform"
    // block that BLOCK_NAMES requires.
    ShaderProgram *program = MemoryManager<ShaderProgram>::getInstance().getResource("Default", false);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->containsUniform("mvp"));
    started = false;
    // The player exits while profiling is still on, so "EnginePlayer::exit" and the release blocks
    // are in the capture.
    player().exit();
    profiler::setEnabled(false);

    const std::string capture = profiler::getCapture();
    const std::vector<Record> records = blocksOf(capture);
    std::set<std::string> recorded;
    for (const Record &record : records) {
        recorded.insert(record.name);
    }
    // The set holds each name once, so a count of 1 means the name was recorded at least once, not
    // exactly once.
    for (const char *name : BLOCK_NAMES) {
        EXPECT_EQ(recorded.count(name), 1u) << "no block \"" << name << "\"";
    }

    // Every block but the outermost ran inside a block one level up.
    for (const Record &record : records) {
        // Depth 0 has no level above it.
        if (record.depth == 0) {
            continue;
        }
        bool enclosed = false;
        // Compares each record with every other one, so the cost grows with the square of the
        // number of blocks.
        for (const Record &outer : records) {
            enclosed = enclosed || directlyInside(record, outer);
        }
        EXPECT_TRUE(enclosed) << "\"" << record.name << "\" at depth " << record.depth << " has no enclosing block";
    }
    for (const Record &record : records) {
        // The frame block must be outermost, so nothing in the player wraps a whole frame in
        // another block.
        if (record.name == "frame") {
            EXPECT_EQ(record.depth, 0u);
        }
    }
    // Each pair needs only one inner occurrence lying directly inside one outer occurrence, not
    // every occurrence. The else-if is enough because the two names of a pair always differ.
    for (const auto &[inner, outer] : NESTED_BLOCKS) {
        std::vector<const Record *> inners;
        std::vector<const Record *> outers;
        for (const Record &record : records) {
            if (record.name == inner) {
                inners.push_back(&record);
            } else if (record.name == outer) {
                outers.push_back(&record);
            }
        }
        bool found = false;
        for (const Record *innerRecord : inners) {
            for (const Record *outerRecord : outers) {
                found = found || directlyInside(*innerRecord, *outerRecord);
            }
        }
        EXPECT_TRUE(found) << "\"" << inner << "\" never ran directly inside \"" << outer << "\"";
    }
}

}  // namespace
