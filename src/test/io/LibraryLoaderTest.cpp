// Run-time library loading: a library built for the tests, the platform's libcurl by
// its engine name, and libraries that must not be found.
#include "io/FileTestSupport.h"
#include "io/LibraryLoader.h"
#include "support/BuildPaths.h"

namespace {

using AddFunction = int (*)(int, int);

using LibraryLoaderTest = ScratchDirectoryTest;

TEST_F(LibraryLoaderTest, LoadsAndResolvesTheTestLibrary) {
    LibraryLoader library(engineTestLibrary);
    // The given name is turned into a file name by appending ".so".
    EXPECT_EQ(library.getFilename(), std::string(engineTestLibrary) + ".so");
    std::string log = captureLog([&] { ASSERT_TRUE(library.load()); });
    // On success a debug entry gives the library handle in hex.
    EXPECT_NE(log.find("DEBUG:\nDynamically loaded library. 0x"), std::string::npos) << log;
    // getProcAddress returns an untyped address, which is cast to the function's signature before
    // it is called.
    auto add = reinterpret_cast<AddFunction>(library.getProcAddress("engine_test_add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);

    // Loading again closes and reopens it.
    ASSERT_TRUE(library.load());
    ASSERT_NE(library.getProcAddress("engine_test_add"), nullptr);

    // An unknown symbol returns null and logs both the handle and the function name.
    log = captureLog([&] { EXPECT_EQ(library.getProcAddress("missing_function"), nullptr); });
    EXPECT_NE(log.find("ERROR:\nCould not dynamic load library function! library:0x"), std::string::npos) << log;
    EXPECT_NE(log.find(", function:'missing_function'"), std::string::npos) << log;
    EXPECT_EQ(library.getProcAddress(""), nullptr);

    // free succeeds twice: freeing a library that is no longer loaded is not an error.
    EXPECT_TRUE(library.free());
    EXPECT_TRUE(library.free());
    log = captureLog([&] { EXPECT_EQ(library.getProcAddress("engine_test_add"), nullptr); });
    // After free the handle is null, which is printed as "(nil)".
    EXPECT_NE(log.find("library:(nil)/"), std::string::npos) << log;
}

TEST_F(LibraryLoaderTest, NothingResolvesBeforeLoad) {
    LibraryLoader library(engineTestLibrary);
    // Before load there is no handle, so no symbol can resolve.
    std::string log = captureLog([&] { EXPECT_EQ(library.getProcAddress("engine_test_add"), nullptr); });
    EXPECT_NE(log.find("Could not dynamic load library function!"), std::string::npos) << log;
}

// A library opened with the functions the engine keeps: the ERROR says what the demo
// loses and why, for a library that is missing and for one that lacks a function.
TEST_F(LibraryLoaderTest, LoadFunctionsTellsWhatIsLostAndWhy) {
    struct Case {
        const char *name;
        const char *library;
        const char *function;
        bool loads;
        const char *error;
    };
    // These are held as std::string so that the c_str pointers in the cases stay valid for the
    // whole loop.
    const std::string testLibrary = engineTestLibrary;
    const std::string missingFunction =
        "ERROR:\nTests cannot add: the test library (" + testLibrary + ".so) lacks a function the engine uses";
    const Case cases[] = {
        {"all there", testLibrary.c_str(), "engine_test_add", true, nullptr},
        {"a function missing", testLibrary.c_str(), "engine_test_missing", false,
         missingFunction.c_str()},
        {"no library", "libengine-no-such-library", "engine_test_add", false,
         "ERROR:\nTests cannot add: the test library (libengine-no-such-library.so) could not be opened"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LibraryLoader library(c.library);
        AddFunction add = nullptr;
        bool loaded = false;
        std::string log = captureLog([&] {
            // loadFunctions opens the library and passes it to the callback, which resolves into
            // add. The two text arguments, what is lost and the library's description, appear in
            // the ERROR for either failure.
            loaded = library.loadFunctions(
                [&](const LibraryLoader &opened) { return opened.resolve(c.function, add); }, "Tests cannot add",
                "the test library");
        });
        EXPECT_EQ(loaded, c.loads);
        if (c.error) {
            EXPECT_NE(log.find(c.error), std::string::npos) << log;
        } else {
            ASSERT_NE(add, nullptr);
            EXPECT_EQ(add(2, 3), 5);
            EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        }
    }
}

TEST_F(LibraryLoaderTest, CurlByItsEngineName) {
    // The test expects this engine name to open the platform's libcurl, which exports
    // curl_easy_init.
    LibraryLoader curl("libcurl-x64");
    ASSERT_TRUE(curl.load());
    EXPECT_NE(curl.getProcAddress("curl_easy_init"), nullptr);
}

TEST_F(LibraryLoaderTest, NeverLoadsFromTheWorkingOrProjectDirectory) {
    // Copies are placed both in the working directory and in the project directory.
    std::filesystem::copy_file(std::string(engineTestLibrary) + ".so", root + "/libnearby.so");
    std::filesystem::create_directory("data");
    std::filesystem::copy_file(std::string(engineTestLibrary) + ".so", root + "/data/libnearby.so");
    setProjectPathQuietly("data");
    // Plain, "./" and project-relative forms must all fail, just like a name that exists nowhere.
    for (const char *name : {"libnearby", "./libnearby", "data/libnearby", "libengine-no-such-library"}) {
        LibraryLoader library(name);
        std::string log = captureLog([&] { EXPECT_FALSE(library.load()) << name; });
        // Each failure logs the null handle and the name with ".so" appended.
        EXPECT_NE(log.find(std::string("WARNING:\nCould not load dynamic library! library:(nil)/") + name + ".so"),
                  std::string::npos)
            << log;
        EXPECT_FALSE(library.isLoaded());
        // free after a failed load still reports success.
        EXPECT_TRUE(library.free());
    }
}

}  // namespace
