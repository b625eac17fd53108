// SyncRocket: the sync directory, the editor connection with its reconnect, rows from
// the demo clock, saving and the lookups. The XML export is read in SyncRocketXml.cpp.
#include "sync/SyncRocket.h"

#include "Logger.h"
#include "Settings.h"
#include "io/File.h"
#include "sync/SyncTrackFileName.h"
#include "time/Timer.h"

#include <algorithm>
#include <cmath>

namespace {

void syncPause(void *argument, int flag) {
    static_cast<SyncRocket *>(argument)->getTimer()->pause(flag != 0);
}

void syncSetRow(void *argument, int row) {
    static_cast<SyncRocket *>(argument)->seekToEditorRow(row);
}

int syncIsPlaying(void *argument) {
    return static_cast<SyncRocket *>(argument)->getTimer()->isPaused() ? 0 : 1;
}

const sync_cb syncCallbacks = {syncPause, syncSetRow, syncIsPlaying};

// The engine names track files itself and keeps the directory separators.
std::string syncTrackPathIdentity(const std::string &path) {
    return path;
}

const char *const TRACK_FILE_PREFIX = "sync_";

}  // namespace

SyncRocket &SyncRocket::getInstance() {
    static SyncRocket instance;
    return instance;
}

SyncRocket::SyncRocket() {
    // Tracks unregister their script handles when they go. The registry is made first
    // so that it outlives the process-wide instance, whose tracks may still exist at
    // process exit when the program ends without the player's exit sequence.
    ScriptObjectRegistry::getInstance();
}

SyncRocket::~SyncRocket() = default;

void SyncRocket::setRowsPerBeat(double value) {
    if (!(value > 0.0) || !std::isfinite(value)) {
        LOG_WARNING("Rows per beat must be positive, keeping %.2f. given:%f", rowsPerBeat, value);
        return;
    }
    rowsPerBeat = value;
}

bool SyncRocket::init(Timer *newTimer, bool connectToEditor) {
    if (!newTimer) {
        LOG_FATAL("Timer not defined!");
        return false;
    }
    timer = newTimer;

    const bool tool = GuiSettings::getInstance().tool;
    File directory("sync");
    if (!directory.isDirectory()) {
        if (tool) {
            LOG_INFO("Sync disabled. Sync directory not found: '%s'", directory.getFilePath().c_str());
        }
        return false;
    }
    const std::string &directoryPath = directory.getFilePath();
    basePath = directoryPath + "/sync";

    if (!device) {
        device = sync_create_device(basePath);
        if (!device) {
            LOG_ERROR("Failed to initialize GNU Rocket sync device.");
            return false;
        }
        sync_set_track_path_callback(device.get(), syncTrackPathIdentity);
    }

    if (tool && connectToEditor) {
        connect();
        update();
    }

    if (!parseRocketXml(directoryPath + "/" + DemoSettings::getInstance().rocketXmlFile)) {
        loadTrackFiles(directoryPath);
    }
    return true;
}

void SyncRocket::loadTrackFiles(const std::string &directoryPath) {
    // Sorted by name: the tracks' indices, which the editor sees, do not depend on the
    // order in which the file system lists them.
    std::vector<std::string> names;
    for (const File &file : File(directoryPath).getDirectoryFiles()) {
        if (file.getExtension() != "track") {
            continue;
        }
        const std::string &path = file.getFilePath();
        std::string fileName = path.substr(path.rfind('/') + 1);
        // Only files this engine would write: "sync_" + track name + ".track".
        if (fileName.compare(0, std::char_traits<char>::length(TRACK_FILE_PREFIX), TRACK_FILE_PREFIX) != 0) {
            continue;
        }
        const std::string part = fileName.substr(std::char_traits<char>::length(TRACK_FILE_PREFIX),
                                                 fileName.rfind('.') - std::char_traits<char>::length(TRACK_FILE_PREFIX));
        std::string name;
        if (!sync_track_name_of_file_part(part, name)) {
            // No track is written to such a name but a long one, cut: its file is read
            // when the demo asks for the track by its whole name.
            LOG_DEBUG("Skipping sync track file '%s': it is no track's file by its name alone", path.c_str());
            continue;
        }
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    int count = 0;
    for (const std::string &name : names) {
        if (getTrack(name)) {
            count++;
        }
    }
    LOG_INFO("Loaded GNU Rocket tracks. directory:'%s', tracks:%d", directoryPath.c_str(), count);
}

void SyncRocket::connect() {
    const GuiSettings &gui = GuiSettings::getInstance();
    if (!device) {
        connected = false;
        return;
    }
    connected = sync_tcp_connect(device.get(), gui.gnuRocketHost.c_str(), gui.gnuRocketPort) == 0;
    if (connected) {
        // The keys were dropped and come again from the editor.
        shownChanged = true;
        LOG_INFO("Connected to GNU Rocket. server:'%s:%d'", gui.gnuRocketHost.c_str(), gui.gnuRocketPort);
    } else {
        LOG_INFO("Could not connect to GNU Rocket. server:'%s:%d'", gui.gnuRocketHost.c_str(), gui.gnuRocketPort);
    }
}

void SyncRocket::seekToEditorRow(int newRow) {
    timer->setTimeInBeats(static_cast<double>(newRow) / rowsPerBeat);
    editorRow.set = true;
    editorRow.row = newRow;
    editorRow.beats = timer->getTimeInBeats();
    editorRow.rowsPerBeat = rowsPerBeat;
    editorKnownRow = newRow;
    shownChanged = true;
}

bool SyncRocket::getEditorRow(int &editorRowOut) const {
    if (!editorRow.set) {
        return false;
    }
    editorRowOut = editorRow.row;
    return true;
}

double SyncRocket::currentRow() {
    double beats = timer->getTimeInBeats();
    // Any later time reads the same as rows per beat times beats, but for the rounding
    // of the row's conversion to a time and back, which the editor must never see.
    if (editorRow.set && editorRow.rowsPerBeat == rowsPerBeat && beats >= editorRow.beats) {
        const double counted = editorRow.row + (beats - editorRow.beats) * rowsPerBeat;
        // At a tempo so fast that the beats overflow, the difference is no number.
        if (!std::isnan(counted)) {
            return counted;
        }
    }
    editorRow.set = false;
    const double row = rowsPerBeat * beats;
    return std::isnan(row) ? 0.0 : row;
}

void SyncRocket::update() {
    if (!timer) {
        return;
    }
    row = currentRow();
    if (connected && device) {
        const bool wasPlaying = !timer->isPaused();
        // The clock stopped after the last update had read it: this update's row is the
        // one the stopped demo shows, and the editor may not have heard it.
        const bool stoppedSince = playingAtLastUpdate && !wasPlaying;
        playingAtLastUpdate = wasPlaying;
        const int32_t sentBefore = device->row;
        int result = sync_process_commands(device.get(), &syncCallbacks, this);
        if (device->keysChanged) {
            device->keysChanged = false;
            shownChanged = true;
        }
        // The frame shows, and the editor is told, the row the commands left the clock at.
        row = currentRow();
        if (result == 0) {
            int wholeRow = static_cast<int>(std::max(std::min(std::floor(row), 2147483647.0), -2147483648.0));
            // When the demo stops, paused by the editor or by itself, the row it stopped
            // at is told even though it no longer plays, so that the editor's cursor
            // stands on the row the demo shows. The editor's own pause is told at once
            // and again in the next update should the clock, read after the pause,
            // stand on another row.
            if ((wasPlaying || stoppedSince) && timer->isPaused()) {
                if (wholeRow != editorKnownRow) {
                    result = sync_report_row(device.get(), wholeRow);
                }
            } else {
                result = sync_send_row(device.get(), wholeRow, &syncCallbacks, this);
            }
            if (result == 0 && device->row != sentBefore) {
                editorKnownRow = device->row;
            }
        }
        if (result != 0) {
            LOG_WARNING("Lost socket connection to GNU Rocket");
            connect();
        }
    }
    if (shownChanged) {
        shownChanged = false;
        if (changeHandler) {
            changeHandler();
        }
    }
}

bool SyncRocket::waitForEditor(int timeoutMs) const {
    return connected && device && sync_wait_for_commands(device.get(), timeoutMs);
}

void SyncRocket::save() {
    if (rocketXmlInUse) {
        LOG_TRACE("Not saving *.track files as rocket XML is in use");
        return;
    }
    if (!device) {
        return;
    }
    if (sync_save_tracks(device.get()) == 0) {
        LOG_INFO("Saved GNU Rocket tracks in '%s'", basePath.c_str());
    } else {
        LOG_ERROR("Could not save one or more GNU Rocket tracks in '%s'!", basePath.c_str());
    }
}

bool SyncRocket::exit() {
    if (!device) {
        return true;
    }
    if (connected) {
        save();
        connected = false;
    }
    sync_destroy_device(device);
    return true;
}

bool SyncRocket::hasTrack(const std::string &name) const {
    return device && find_track(device.get(), name) >= 0;
}

sync_track *SyncRocket::getTrack(const std::string &name) {
    if (!device) {
        return nullptr;
    }
    sync_track *track = sync_get_track(device.get(), name);
    // A request that broke the connection is noticed by the next update.
    return track;
}

double SyncRocket::getTrackValue(const sync_track *track) const {
    return track ? sync_get_val(track, row) : 0.0;
}

double SyncRocket::getValue(const std::string &name) {
    return getTrackValue(getTrack(name));
}
