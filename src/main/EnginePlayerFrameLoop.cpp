// The frame loop: the first frame loads the demo and starts the clock; every frame
// advances the clock and the input, handles the pause, draws, sleeps the fixed frame
// time and keeps the window titles current. The loop ends at the demo's length.
#include "EnginePlayer.h"

#include <epoxy/gl.h>

#include "BuildInfo.h"
#include "Logger.h"
#include "ProgressBar.h"
#include "Settings.h"
#include "audio/Audio.h"
#include "audio/AudioFile.h"
#include "audio/DemoMusic.h"
#include "audio/RecordingTimeline.h"
#include "audio/Spectrum.h"
#include "editor/ExportDialog.h"
#include "SettingsFile.h"
#include "graphics/Fbo.h"
#include "graphics/Graphics.h"
#include "profiler/Profiler.h"
#include "script/ScriptDuktape.h"
#include "script/ScriptEngineDuktape.h"
#include "sync/SyncRocket.h"
#include "time/SystemTime.h"
#include "ui/Input.h"
#include "ui/Window.h"

#include <algorithm>
#include <cinttypes>

namespace {

// The demo script contract: the code around "Demo.js" and the code of every pass.
const char *const DEMO_SCRIPT = "Demo.js";
const char *const DEMO_PRE_LOAD = "var Demo = function() {}";
const char *const DEMO_POST_LOAD = "Effect.init(\"Demo\")";
const char *const DEMO_PRE_FREE = "Effect.deinit(\"Demo\")";
const char *const DEMO_POST_FREE = "Demo = null";
const char *const DEMO_RUN = "Effect.run(\"Demo\")";

// Seeks the clock to where the demo starts; the seconds it starts at. In tool mode a
// sync editor greets with the row its cursor stands on, before the first frame: the
// demo starts on that row, the one the editor shows and is told back.
double seekToStart(Timer &timer) {
    SyncRocket &rocket = SyncRocket::getInstance();
    int editorRow = 0;
    if (rocket.getEditorRow(editorRow)) {
        rocket.seekToEditorRow(editorRow);
        return timer.getTimeInSeconds();
    }
    const double position = GuiSettings::getInstance().startPosition;
    // A clock just started stands at 0 already, and a song at its start.
    if (position != 0.0) {
        timer.setTime(position);
    }
    return position;
}

// How far the music's clock may stand from the wall clock: the music's position moves by
// whole audio buffers, estimated from the wall clock in between.
constexpr double MUSIC_CLOCK_SLACK_SECONDS = 0.25;

// With the music as the clock, a looping song that starts over takes the time back to
// its start. A length at the song's end (the song's own length, which "length" -1 gives)
// lies on that seam: the last frame before it may stop short of it, the next one would
// show the song's first moments again, and no frame's time would ever reach it. An
// update that took the clock back so (an update never seeks), from a time short of the
// length by no more than the time since the update before, has passed the length.
bool songLoopPassedLength(const Timer &timer, double timeBefore, double secondsSinceUpdate) {
    const double length = DemoSettings::getInstance().length;
    if (!(length > 0.0) || !timer.audioDrivesTime() || !DemoSettings::getInstance().songLoop ||
        !(timer.getTimeInSeconds() < timeBefore) || timeBefore >= length) {
        return false;
    }
    const AudioFile *song = timer.getAudio()->getAudioFile();
    return song && length <= song->getLength() &&
           timeBefore + secondsSinceUpdate + MUSIC_CLOCK_SLACK_SECONDS >= length;
}

}  // namespace

std::string EnginePlayer::formatLength(double seconds) {
    if (!(seconds > 0.0)) {
        return "--:--";
    }
    return TimeFormatter("mm:ss").format(TimePoint(static_cast<uint64_t>(seconds * 1000.0)));
}

std::string EnginePlayer::buildTitleSuffix(const std::string &time, const std::string &length,
                                           double framesPerSecond, bool paused) {
    std::string suffix = std::string(" (v") + ENGINE_VERSION + ", " + ENGINE_COMMIT + ") " + " - " + time + "/" +
                         length + ", " + std::to_string(static_cast<int64_t>(framesPerSecond + 0.5)) + " FPS";
    if (paused) {
        suffix += " (PAUSED)";
    }
    return suffix;
}

void EnginePlayer::updateWindowTitle() {
    std::string suffix =
        buildTitleSuffix(titleFormatter.format(timer.getTimePoint()), lengthText, fps.getFps(), timer.isPaused());
    for (Window *window : {mainWindow, editorWindow}) {
        if (window) {
            window->setTitle(window->getTitle(), suffix);
        }
    }
}

void EnginePlayer::run() {
    setLoggerPrintState("RUN");
    lengthText = formatLength(DemoSettings::getInstance().length);
    songLoopPassedEnd = false;
    while (!input->isUserExit()) {
        processFrame();
        runPendingVideoExport();

        double length = DemoSettings::getInstance().length;
        const bool loopPassedEnd = songLoopPassedEnd;
        songLoopPassedEnd = false;
        if (length > 0.0 && (timer.getTimeInSeconds() >= length || loopPassedEnd)) {
            // While the sync editor is connected the demo waits at its end for the
            // next seek instead of closing under the demo maker's hands.
            if (SyncRocket::getInstance().isConnected()) {
                timer.pause(true);
                continue;
            }
            // The clock runs a buffer or so ahead of the sound: a demo as long as its
            // music ends after the music's last sample.
            if (isDemoMusicStillPlaying(*audio, length)) {
                continue;
            }
            LOG_DEBUG("Demo finished.");
            break;
        }
    }
    // A screen recording takes the last frame too, however late its grabber runs.
    RecordingTimeline::getInstance().holdLastFrame();
}

bool EnginePlayer::load() {
    PROFILER_BLOCK("EnginePlayer::load");
    uint64_t startTick = SystemTime::getMonotonicTimeInMilliseconds();
    setLoggerPrintState("LOAD");
    installLoadingCallback();
    fftTextureInit();

    // A missing "Demo.js" is FATAL in the script manager.
    Script *script = MemoryManager<Script>::getInstance().getResource(DEMO_SCRIPT, true);
    if (script) {
        script->setPreLoadCode(DEMO_PRE_LOAD);
        script->setPostLoadCode(DEMO_POST_LOAD);
        script->setPreFreeCode(DEMO_PRE_FREE);
        script->setPostFreeCode(DEMO_POST_FREE);
        LOG_DEBUG("Loading script '%s'", script->getFilePath().c_str());
        script->load(false);
    }
    if (graphics->handleErrors()) {
        LOG_WARNING("Graphics handling error occurred in loading phase");
    }
    if (script) {
        setDrawCallback([this, script] { drawDemo(script); });
    }
    LOG_DEBUG("Loading time %" PRIu64 " ms", SystemTime::getMonotonicTimeInMilliseconds() - startTick);
    return !input->isUserExit();
}

void EnginePlayer::installLoadingCallback() {
    setDrawCallback([this] { progressBar->draw(loadingPercent); });
}

void EnginePlayer::drawDemo(Script *script) {
    PROFILER_BLOCK("Demo render");
    if (script->isError()) {
        LOG_TRACE("Script in error, will not draw. file:'%s'", script->getFilePath().c_str());
        return;
    }
    if (!script->evalCode(DEMO_RUN)) {
        // The failed pass may have left its own framebuffers bound.
        Fbo::reset();
        // A roll-back that fails as well leaves the script in error: it is not loaded
        // again until its file changes. The title keeps the error of the frame.
        LoggerTitleHold hold;
        script->load(true);
        forceRedraw();
    }
}

void EnginePlayer::reloadChangedFiles() {
    setLoggerPrintState("RELOAD");
    glFinish();
    installLoadingCallback();
    fileRefreshManager->reloadModified();
    glFinish();
    // The cached entry stays even while its file is briefly missing (a save by
    // delete-and-rename), so this finds the demo without a FATAL.
    if (Script *script = MemoryManager<Script>::getInstance().getResource(DEMO_SCRIPT, false)) {
        setDrawCallback([this, script] { drawDemo(script); });
    }
    if (graphics->handleErrors()) {
        LOG_WARNING("Graphics error occurred after reload!");
    }
    setLoggerPrintState("RUN");
}

void EnginePlayer::startDemoClock() {
    setLoggerClock([this] { return timer.getTimeInMilliseconds(); }, [this] { timer.pause(true); });
    timer.start();
    const double position = GuiSettings::getInstance().startPosition;
    int editorRow = 0;
    if (position > 0.0 && !SyncRocket::getInstance().getEditorRow(editorRow)) {
        LOG_INFO("Rewinding demo to position: %.2f", position);
    }
    seekToStart(timer);
    seekCountAtLoad = timer.getSeekCount();
    lengthText = formatLength(DemoSettings::getInstance().length);
}

// Loading and the first frame (shaders compile on first use) take as long as they take;
// the demo's time and its song start only now, so the song never runs ahead of the
// picture and the demo does not skip its opening moments.
void EnginePlayer::startWithFirstFrame() {
    // A seek made during the first frame (an editor command, a seek key) is kept: the
    // clock stays there rather than going back to where the demo starts.
    const bool seeked = timer.getSeekCount() != seekCountAtLoad;
    const double seekedTime = timer.getTimeInSeconds();
    const bool playing = startDemoMusic(*audio, timer);
    if (!playing) {
        timer.start();
    }
    double position = seekedTime;
    if (seeked) {
        if (position != 0.0) {
            timer.setTime(position);
        }
    } else {
        position = seekToStart(timer);
    }
    if (playing) {
        RecordingTimeline::getInstance().songStarted(*audio, std::max(position, 0.0));
    }
    lengthText = formatLength(DemoSettings::getInstance().length);
}

void EnginePlayer::processFrame() {
    PROFILER_BLOCK("frame");
    // Title and pause effects of entries that other threads logged since the last frame.
    loggerDeliverPending();

    if (loadPending) {
        loadDemoSettings("script.json");
        applyDemoSettings();
        ScriptEngineDuktape::getInstance()->synchronizeSettings();
        if (!load()) {
            return;
        }
        loadPending = false;
        // The loaded demo is shown once even when it starts paused (a sync editor
        // pauses it as it connects).
        forceRedraw();
        loadDemoMusic(*audio);
        // The first frame shows the start position; the clock runs from its presentation.
        startDemoClock();
        firstFramePending = true;
        RecordingTimeline::getInstance().openFromEnvironment();
    }

    previousFrameTime = timer.getTimeInMilliseconds();
    // The first frame shows the start position itself, where the clock was set: read
    // again, it would show the time its start took, and the clock started again with the
    // frame (and the song) would give the next frame a time below it.
    if (!firstFramePending) {
        const double timeBefore = timer.getTimeInSeconds();
        const uint64_t now = SystemTime::getMonotonicTimeInMilliseconds();
        const double secondsSinceUpdate = static_cast<double>(now - std::min(now, clockUpdatedMs)) / 1000.0;
        clockUpdatedMs = now;
        timer.update();
        if (songLoopPassedLength(timer, timeBefore, secondsSinceUpdate)) {
            // The demo has ended: its start is not shown again.
            songLoopPassedEnd = true;
            return;
        }
    }
    sync->update();
    const uint64_t seeksBeforeInput = timer.getSeekCount();
    input->pollEvents();
    if (timer.getSeekCount() != seeksBeforeInput) {
        // A seek key moved the clock after the sync read its row: the frame shows the
        // tracks' values at the new time, not the old one's.
        sync->update();
    }
    if (fileRefreshManager->isModified()) {
        reloadChangedFiles();
    }

    bool editor = GuiSettings::getInstance().editor;
    if (timer.isPaused()) {
        if (timer.getTimeInMilliseconds() != previousFrameTime) {
            forceRedraw();
        }
        if (!capturingFrame) {
            sleepWhilePaused(editor ? 10 : 100);
        }
        updateWindowTitle();
        if (!forceRedrawFlag) {
            sleepWhilePaused(10);
            if (!editor) {
                return;
            }
        }
    }

    const uint64_t drawnTime = timer.getTimeInMilliseconds();
    RecordingTimeline &timeline = RecordingTimeline::getInstance();
    timeline.beginFrame();
    mainScreenDraw();
    timeline.framePresented(drawnTime);
    if (firstFramePending) {
        firstFramePending = false;
        startWithFirstFrame();
    }

    fps.update();
    if (!capturingFrame) {
        SystemTime::sleepInMilliseconds(static_cast<uint64_t>(fps.getSleepTime()));
    }

    int64_t second = static_cast<int64_t>(timer.getTimeInSeconds());
    if (second != lastTitleSecond) {
        lastTitleSecond = second;
        updateWindowTitle();
    }
}

// The idle sleep of a paused frame. News ends it: a frame that already has something to
// show (a seek, an editor edit) draws at once, and an editor command or a key press
// arriving meanwhile wakes the loop to handle it in the next frame.
void EnginePlayer::sleepWhilePaused(uint64_t milliseconds) {
    constexpr uint64_t SLICE_MS = 5;
    const SyncRocket &rocket = SyncRocket::getInstance();
    const uint64_t deadline = SystemTime::getMonotonicTimeInMilliseconds() + milliseconds;
    for (;;) {
        if (forceRedrawFlag || input->hasPendingInput()) {
            return;
        }
        const uint64_t current = SystemTime::getMonotonicTimeInMilliseconds();
        if (current >= deadline) {
            return;
        }
        const uint64_t slice = std::min(deadline - current, SLICE_MS);
        if (rocket.isConnected()) {
            if (rocket.waitForEditor(static_cast<int>(slice))) {
                return;
            }
        } else {
            SystemTime::sleepInMilliseconds(slice);
        }
    }
}

void EnginePlayer::processCapturedFrame() {
    capturingFrame = true;
    processFrame();
    capturingFrame = false;
}
