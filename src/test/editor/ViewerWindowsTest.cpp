// The viewer windows drawn by the GUI library on real GL: the file viewer keeps the
// whole text once its field is clicked, and the texture viewer's fit and the
// timeline's marker fall where the demo maker expects them.
#include "editor/FileEditorWindow.h"
#include "editor/TextureViewerWindow.h"
#include "editor/TimelineWindow.h"
#include "io/File.h"
#include "support/GlTestFixture.h"
#include "support/TestSupport.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>

namespace {

class ViewerWindowsTest : public GlTestFixture {
protected:
    ViewerWindowsTest() : GlTestFixture(640, 480) {}

    // GlTestFixture::SetUp runs first so a GL context exists before the GUI library's OpenGL3
    // backend is initialised; the ASSERT stops the test when the backend cannot build its shaders
    // for GLSL "#version 130".
    void SetUp() override {
        GlTestFixture::SetUp();
        ImGui::CreateContext();
        // A null ini file name stops the GUI library from reading or writing a settings file, so
        // window positions left by an earlier run cannot move the windows under the test's mouse.
        ImGui::GetIO().IniFilename = nullptr;
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 130"));
    }

    void TearDown() override {
        // Teardown runs in reverse order: the backend goes before the context it draws with, and
        // both go before the fixture removes the GL context.
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
        GlTestFixture::TearDown();
    }

    // One frame with the mouse at (x, y), its button held as given.
    template <typename Body> void frame(float x, float y, bool down, Body body) {
        // Every input is written before NewFrame, which is where the library reads them; a click
        // needs one frame with the button down and a later frame with it up at the same position.
        ImGuiIO &io = ImGui::GetIO();
        io.DisplaySize = ImVec2(640.0f, 480.0f);
        io.DeltaTime = 1.0f / 60.0f;
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = down;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        body();
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }

    ScratchDirectory scratch;
};

// The text is 22 characters long: 14 for the code, 1 newline and 7 for the comment ending in ';'.
// The first frame lays the window out with the mouse over its field at (200, 150), the second
// presses and the third releases.
TEST_F(ViewerWindowsTest, FileViewerKeepsTheLastCharacterWhenItsFieldIsClicked) {
    const std::string text = "void main() {}\n// end;";
    writeTextFile("viewed.fs", text);
    File file("viewed.fs");
    ASSERT_TRUE(file.load(false));
    bool open = true;
    auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        FileEditorWindow(&file).Draw("viewed.fs", &open);
    };
    frame(200.0f, 150.0f, false, draw);
    frame(200.0f, 150.0f, true, draw);
    frame(200.0f, 150.0f, false, draw);

    ImGuiContext &g = *ImGui::GetCurrentContext();
    // A non-zero ActiveId shows that some widget took the press; the next check, matching the
    // text-input state's ID, shows that the widget was the text field.
    ASSERT_NE(g.ActiveId, 0u) << "the click did not reach the text field";
    ASSERT_EQ(g.InputTextState.ID, g.ActiveId);
    // CurLenW equal to 22 and the last wide character being ';' show that the field holds the
    // whole file, including its final character.
    ASSERT_EQ(g.InputTextState.CurLenW, static_cast<int>(text.size()));
    EXPECT_EQ(g.InputTextState.TextW[text.size() - 1], static_cast<ImWchar>(';'));
    EXPECT_TRUE(open);
}

// The file is never loaded, so Draw only logs the title and never begins a window;
// FindWindowByName returning null confirms that no window by that name was ever created.
TEST_F(ViewerWindowsTest, FileViewerOfAFileWithoutDataDrawsNoWindow) {
    File file("never-loaded.fs");
    bool open = true;
    std::string log = captureStandardOutput(
        [&] { frame(0.0f, 0.0f, false, [&] { FileEditorWindow(&file).Draw("never-loaded.fs", &open); }); });
    EXPECT_NE(log.find("file NULL, can't open editor, title:never-loaded.fs"), std::string::npos) << log;
    EXPECT_EQ(ImGui::FindWindowByName("never-loaded.fs"), nullptr);
}

struct FitCase {
    int width, height;
    float windowWidth, windowHeight;
    float drawnWidth, drawnHeight;
};

TEST(TextureViewerFitTest, TheTextureKeepsItsAspectInsideTheWindow) {
    const FitCase cases[] = {
        {1920, 1080, 960.0f, 700.0f, 960.0f, 540.0f},
        {1920, 1080, 960.0f, 400.0f, 657.78f, 370.0f},
        {1080, 1920, 400.0f, 400.0f, 208.13f, 370.0f},
        {0, 1080, 960.0f, 700.0f, 0.0f, 0.0f},
        {1920, 0, 960.0f, 700.0f, 0.0f, 0.0f},
    };
    for (const FitCase &c : cases) {
        ImVec2 drawn = TextureViewerWindow::fitToWindow(c.width, c.height, c.windowWidth, c.windowHeight);
        EXPECT_NEAR(drawn.x, c.drawnWidth, 0.01f) << c.width << "x" << c.height << " in " << c.windowHeight;
        EXPECT_NEAR(drawn.y, c.drawnHeight, 0.01f) << c.width << "x" << c.height << " in " << c.windowHeight;
    }
}

TEST(TimelineMarkerTest, MarkerStandsAtTheShareOfTheDemoPlayed) {
    EXPECT_FLOAT_EQ(TimelineWindow::markerOffset(30.0, 120.0, 1000), 250.0f);
    EXPECT_FLOAT_EQ(TimelineWindow::markerOffset(0.0, 120.0, 1000), 0.0f);
    // A demo without a length has no share to show.
    EXPECT_FLOAT_EQ(TimelineWindow::markerOffset(30.0, -1.0, 1000), 0.0f);
}

}  // namespace
