// Resource managers: keys, creation through the factory, the existence rule for files,
// removal and clearing, and a release that leaves a graphics error behind.
#include "io/FileTestSupport.h"
#include "io/MemoryManager.h"
#include "support/GlTestFixture.h"

#include <epoxy/gl.h>

namespace {

// The test constructors increment this counter and the destructors decrement it, so the tests can
// check that the manager deletes what it creates.
int liveResources = 0;

class TestFile : public File {
public:
    // Counts its own lifetime through liveResources.
    explicit TestFile(const std::string &name) : File(name) { liveResources++; }
    ~TestFile() override { liveResources--; }
};

class TestTarget : public ManagedMemoryObject {
public:
    explicit TestTarget(const std::string &name) : name(name) { liveResources++; }
    ~TestTarget() override { liveResources--; }
    const std::string &getName() const override { return name; }

private:
    std::string name;
};

// Releasing it leaves a GL error behind, as a resource freed with a stale name does.
class LeakyTarget : public TestTarget {
public:
    using TestTarget::TestTarget;
    // Binding a texture name that was never created leaves a GL error, which the clear test
    // expects to see reported.
    ~LeakyTarget() override { glBindTexture(GL_TEXTURE_2D, 0xFFFFFFu); }
};

}  // namespace

template <> struct MemoryManagerTraits<TestFile> {
    static constexpr const char *name = "TestFile";
    // Gives getInstance a name and a factory for this type.
    static TestFile *newInstance(const std::string &name) { return new TestFile(name); }
};

namespace {

class MemoryManagerTest : public ScratchDirectoryTest {
protected:
    void SetUp() override {
        // The base SetUp runs first, so these files are written inside the fresh scratch
        // directory.
        ScratchDirectoryTest::SetUp();
        // The counter is global across tests, so it is reset for each one.
        liveResources = 0;
        writeFile("project/scene.js", "project");
        writeFile("local.js", "local");
        setProjectPathQuietly("project");
    }

    // Each fixture gets its own managers, separate from the singleton instance.
    MemoryManager<TestFile> files{"TestFile", [](const std::string &name) { return new TestFile(name); }};
    MemoryManager<TestTarget> targets{"TestTarget", [](const std::string &name) { return new TestTarget(name); }};
};

TEST_F(MemoryManagerTest, FilesAreKeyedByTheirResolvedPath) {
    TestFile *scene = files.getResource("scene.js", false);
    ASSERT_NE(scene, nullptr);
    // The manager creates the object but never loads it.
    EXPECT_FALSE(scene->isLoaded());  // the manager never loads
    EXPECT_EQ(files.getResource("scene.js", false), scene);
    // "scene.js" resolves to the project copy, so the full path finds the same entry.
    EXPECT_EQ(files.getResource("project/scene.js", false), scene);

    TestFile *local = files.getResource("local.js", false);
    ASSERT_NE(local, nullptr);
    EXPECT_NE(local, scene);
    EXPECT_EQ(files.getResources().size(), 2u);
    EXPECT_EQ(files.getResources().count("project/scene.js"), 1u);
    EXPECT_EQ(files.getResources().count("local.js"), 1u);
}

TEST_F(MemoryManagerTest, MissingFileIsNotCached) {
    // A missing file is not created: nothing is cached and the counter stays 0.
    EXPECT_EQ(files.getResource("missing.js", false), nullptr);
    EXPECT_TRUE(files.getResources().empty());
    EXPECT_EQ(liveResources, 0);
}

TEST_F(MemoryManagerTest, CachedFileSurvivesItsFileVanishingForAMoment) {
    TestFile *scene = files.getResource("scene.js", false);
    ASSERT_NE(scene, nullptr);
    std::filesystem::remove("project/scene.js");  // an editor saving by delete-and-rename
    // The cached entry is returned even though its file is gone.
    EXPECT_EQ(files.getResource("scene.js", false), scene);
    EXPECT_EQ(liveResources, 1);
}

TEST_F(MemoryManagerTest, MissingResourceWithErrorLoggingIsFatal) {
    // EXPECT_EXIT runs the call in a child process. logToStandardError moves the log onto standard
    // error, where the message is matched, and exit code 1 is required.
    EXPECT_EXIT((logToStandardError(), files.getResource("missing.js", true)), ::testing::ExitedWithCode(1),
                "Resource does not exist: 'missing.js'");
    // A manager with no factory cannot create anything.
    MemoryManager<TestTarget> noFactory{"TestTarget", nullptr};
    EXPECT_EXIT((logToStandardError(), noFactory.getResource("x", true)), ::testing::ExitedWithCode(1),
                "newInstance not defined in the MemoryManager. name:'TestTarget'");
    MemoryManager<TestTarget> failing{"TestTarget", [](const std::string &) { return nullptr; }};
    // A factory that returns null gives null when errors are not logged, and exits with status 1
    // when they are.
    EXPECT_EQ(failing.getResource("x", false), nullptr);
    EXPECT_EXIT((logToStandardError(), failing.getResource("x", true)), ::testing::ExitedWithCode(1), "Resource not found: 'x'");
}

TEST_F(MemoryManagerTest, GenericResourcesAreCreatedUnderTheGivenName) {
    TestTarget *target = targets.getResource("shadowMap", false);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(targets.getResource("shadowMap", false), target);
    EXPECT_EQ(targets.getResources().count("shadowMap"), 1u);
    EXPECT_NE(targets.getResource("ShadowMap", false), target);  // keys are case-exact
    EXPECT_EQ(targets.getResources().size(), 2u);
}

TEST_F(MemoryManagerTest, RemoveFindsTheProjectKeyByTheShortName) {
    files.getResource("scene.js", false);
    files.getResource("local.js", false);
    EXPECT_FALSE(files.removeResource("unknown.js"));
    // The short name finds the key "project/scene.js" and deletes that object.
    EXPECT_TRUE(files.removeResource("scene.js"));
    EXPECT_EQ(files.getResources().count("project/scene.js"), 0u);
    EXPECT_EQ(liveResources, 1);
    // A second removal finds nothing.
    EXPECT_FALSE(files.removeResource("scene.js"));
}

TEST_F(MemoryManagerTest, ClearReleasesEverything) {
    std::string log = captureLog([&] { files.clear(); });
    EXPECT_EQ(log, "");  // nothing to clean: nothing said
    files.getResource("scene.js", false);
    files.getResource("local.js", false);
    log = captureLog([&] { files.clear(); });
    // The count of cleaned resources appears in the debug entry.
    EXPECT_NE(log.find("DEBUG:\nCleaning 2 TestFile resource(s)"), std::string::npos) << log;
    EXPECT_TRUE(files.getResources().empty());
    EXPECT_EQ(liveResources, 0);
    // After clear, a resource is created anew on request.
    TestFile *again = files.getResource("scene.js", false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(liveResources, 1);
}

// The error is reported once for the whole manager, after every resource is released.
TEST_F(MemoryManagerTest, AReleaseThatLeavesAGraphicsErrorIsReported) {
    // glBindTexture needs a current GL context, which the window provides.
    GlTestWindow window;
    ASSERT_TRUE(window.isOpen());
    MemoryManager<LeakyTarget> leaky{"Leaky", [](const std::string &name) { return new LeakyTarget(name); }};
    leaky.getResource("a", false);
    leaky.getResource("b", false);
    std::string log = captureLog([&] { leaky.clear(); });
    EXPECT_NE(log.find("OpenGL Error: GL_INVALID_OPERATION"), std::string::npos) << log;
    // Two leaky releases produce one error entry that carries the count 2.
    EXPECT_NE(log.find("ERROR:\nCould not cleanly clean 2 Leaky resource(s)."), std::string::npos) << log;
    EXPECT_TRUE(leaky.getResources().empty());
    // The objects are still deleted despite the GL error.
    EXPECT_EQ(liveResources, 0);

    targets.getResource("c", false);
    log = captureLog([&] { targets.clear(); });
    EXPECT_EQ(log.find("Could not cleanly clean"), std::string::npos) << log;
    // An ordinary release leaves no error, and the GL error queue is left empty.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MemoryManagerTest, InstanceComesFromTheTypeTraits) {
    // getInstance returns the same object on every call, built from the traits specialisation.
    MemoryManager<TestFile> &instance = MemoryManager<TestFile>::getInstance();
    EXPECT_EQ(&instance, &MemoryManager<TestFile>::getInstance());
    EXPECT_EQ(instance.getName(), "TestFile");
    ASSERT_NE(instance.getResource("local.js", false), nullptr);
    // Clearing leaves the shared instance empty for the tests that follow.
    instance.clear();
}

}  // namespace
