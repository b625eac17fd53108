// The editor's actions: settings, sync connection, MIDI, new sync variables, screenshot.
#include "editor/EditorActions.h"

#include "EnginePlayer.h"
#include "Logger.h"
#include "SettingsFile.h"
#include "editor/EditorHooks.h"
#include "graphics/FboOpenGl.h"
#include "graphics/ImageStb.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "io/MemoryManager.h"
#include "sync/SyncRocket.h"
#include "ui/WindowSdl.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

void showEditorMessage(int level, const char *title, const char *text) {
    LOG_INFO("%s: %s", title, text);
    WindowSdl::showMessageBox(level, title, text);
}

// The false return lets a caller tell that the write failed. The warning itself is already on
// screen and in the log.
bool saveEditorSettings() {
    if (!saveSettings("")) {
        showEditorMessage(LOG_LEVEL_WARNING, "Save failed", "Could not save settings");
        return false;
    }
    return true;
}

void toggleSyncConnection() {
    SyncRocket &sync = SyncRocket::getInstance();
    Timer *timer = &EnginePlayer::getInstance().getTimer();
    // Disconnecting calls exit and then init again with the same timer and false. This leaves the
    // sync object initialised but unconnected, not torn down.
    if (sync.isConnected()) {
        sync.exit();
        sync.init(timer, false);
        return;
    }
    // The result is read back through isConnected. A failed connect leaves the switch off, so the
    // menu item stays unticked.
    sync.init(timer, true);
    if (!sync.isConnected()) {
        showEditorMessage(LOG_LEVEL_WARNING, "Sync init failed", "Failed to initialize sync");
    }
}

bool toggleMidi() {
    const EditorHooks &hooks = editorHooks();
    // Without every MIDI hook nothing is done and the result is false. The menu item is disabled
    // in that case anyway.
    if (!hooks.hasMidi()) {
        return false;
    }
    // A disconnect always counts as success. Only a failed connect is reported in a message box.
    if (hooks.hasMidiControllers()) {
        hooks.disconnectMidiControllers();
        return true;
    }
    if (!hooks.connectMidiControllers()) {
        showEditorMessage(LOG_LEVEL_WARNING, "Midi connection failed", "Failed to connect to MIDI devices");
        return false;
    }
    return true;
}

int addSyncVariable(const std::string &name) {
    // The returned value is discarded. The call runs first so that the track already exists when
    // the programs below are relinked against it.
    EnginePlayer::getInstance().getSync()->getValue(name);
    int relinked = 0;
    for (auto &entry : MemoryManager<ShaderProgram>::getInstance().getResources()) {
        ShaderProgram *program = entry.second.get();
        // Null entries and programs without a uniform of that name are skipped. They are not
        // counted either.
        if (!program || !program->containsUniform(name)) {
            continue;
        }
        if (program->link()) {
            relinked++;
        } else {
            LOG_WARNING("Could not relink ShaderProgram '%s'. syncVariable:'%s'", program->getName().c_str(),
                        name.c_str());
        }
    }
    return relinked;
}

std::string screenshotFileName(uint64_t frameCount) {
    char name[64];
    // The frame number is padded to at least five digits. For example, 42 gives
    // "screenshot_frame_00042.png" and 123456 gives "screenshot_frame_123456.png". Even the
    // largest 64-bit count fits in the 64-byte buffer.
    snprintf(name, sizeof(name), "screenshot_frame_%05" PRIu64 ".png", frameCount);
    return name;
}

bool takeScreenshot() {
    const auto &fbos = MemoryManager<Fbo>::getInstance().getResources();
    auto entry = fbos.find("mainOutputFbo");
    // A missing entry and an entry holding a null pointer are both treated as a missing
    // framebuffer.
    if (entry == fbos.end() || !entry->second) {
        LOG_WARNING("Taking screenshot failed, fbo missing");
        return false;
    }
    Fbo &fbo = *entry->second;
    const std::string name = screenshotFileName(EnginePlayer::getInstance().getFps().getFrameCount());
    const int32_t width = static_cast<int32_t>(fbo.getWidth());
    const int32_t height = static_cast<int32_t>(fbo.getHeight());
    // Read without binding the framebuffer, whose unbind would rebuild the mip levels
    // of a picture that reading does not change; the PNG keeps no alpha.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Four bytes per pixel are read, one per colour channel plus alpha.
    std::vector<uint8_t> pixels(count * 4);
    fbo.readColorPixels(pixels.data());
    // Each RGBA pixel is packed into RGB in the same buffer. This works in place because the write
    // index i*3+c never exceeds the read index i*4+c. For example, pixel 1 moves from bytes 4..6
    // to bytes 3..5. The last quarter of the buffer is left over and is not written out.
    for (size_t i = 0; i < count; i++) {
        for (size_t c = 0; c < 3; c++) {
            pixels[i * 3 + c] = pixels[i * 4 + c];
        }
    }
    std::unique_ptr<ImageStb> image(ImageStb::newInstance(name));
    // A failed image creation or write returns false without a log line of its own.
    if (!image || !image->write(width, height, 3, pixels.data())) {
        return false;
    }
    // Written into the working directory, which the demo maker may not have in mind.
    char *absolute = realpath(image->getFilePath().c_str(), nullptr);
    LOG_INFO("Screenshot written. file:'%s', width:%d, height:%d", absolute ? absolute : image->getFilePath().c_str(),
             width, height);
    ::free(absolute);
    return true;
}
