// The resource managers whose files the watcher tests, and the player state a reload
// touches. Framebuffers and shader programs have no files and are not listed.
#include "EnginePlayerFileRefresh.h"

#include "EnginePlayer.h"
#include "Settings.h"
#include "audio/AudioFileOgg.h"
#include "graphics/FontFontStash.h"
#include "graphics/ImageStb.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/model/ModelAssimp.h"
#include "graphics/video/VideoFileTheora.h"
#include "io/MemoryManager.h"
#include "script/ScriptDuktape.h"
#include "ui/Window.h"

namespace {

template <typename T>
void appendFiles(std::vector<File *> &files) {
    for (const auto &entry : MemoryManager<T>::getInstance().getResources()) {
        if (entry.second) {
            files.push_back(entry.second.get());
        }
    }
}

}  // namespace

void EnginePlayerFileRefresh::listFiles(std::vector<File *> &files) {
    // Pictures and sound first, code last: a changed script then finds the resources
    // it uses already reloaded in the same batch.
    appendFiles<Image>(files);
    appendFiles<AudioFile>(files);
    appendFiles<VideoFile>(files);
    appendFiles<Font>(files);
    appendFiles<Model>(files);
    appendFiles<Shader>(files);
    appendFiles<Script>(files);
}

bool EnginePlayerFileRefresh::isPaused() const {
    return player.getTimer().isPaused();
}

void EnginePlayerFileRefresh::pause(bool pause) {
    player.getTimer().pause(pause);
}

void EnginePlayerFileRefresh::restoreTitle() {
    if (Window *window = player.getWindow(WINDOW_TYPE_MAIN)) {
        window->setTitle(DemoSettings::getInstance().title, "");
    }
}

void EnginePlayerFileRefresh::redraw() {
    player.forceRedraw();
}
