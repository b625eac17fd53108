// Sync tracks of the GNU Rocket sync tracker. In tool mode the tracks follow a running
// editor: its key edits, seeks and pauses. Otherwise they play from the tracker's XML
// export or from the ".track" files in the project's "sync" directory.
#pragma once

#include "sync/Sync.h"
#include "sync/SyncClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class SyncRocket : public Sync {
public:
    static SyncRocket &getInstance();

    // The player uses the one instance; tests make their own.
    SyncRocket();
    ~SyncRocket() override;
    SyncRocket(const SyncRocket &) = delete;
    SyncRocket &operator=(const SyncRocket &) = delete;

    bool init(Timer *timer) override { return init(timer, true); }
    // Finds the sync directory, creates the device when there is none, connects to the
    // editor in tool mode when asked, then reads the XML export or else the track
    // files. False without a timer, a sync directory or a device.
    bool init(Timer *timer, bool connect);
    void connect();
    void update() override;
    bool exit() override;

    bool hasTrack(const std::string &name) const override;
    double getValue(const std::string &name) override;
    // The track of that name, created and filled when new; null without a sync
    // directory (no device).
    sync_track *getTrack(const std::string &name);
    // The track's value at the current fractional row; 0.0 for no track.
    double getTrackValue(const sync_track *track) const;

    double getRowsPerBeat() const { return rowsPerBeat; }
    // Only positive, finite values: a row is a fraction of a beat.
    void setRowsPerBeat(double value);
    double getRow() const { return row; }
    bool isConnected() const { return connected; }
    void setConnected(bool flag) { connected = flag; }
    bool isRocketXmlInUse() const { return rocketXmlInUse; }
    Timer *getTimer() const { return timer; }
    void setTimer(Timer *value) { timer = value; }
    const std::string &getBasePath() const { return basePath; }
    sync_device *getDevice() const { return device.get(); }

    // Waits at most `timeoutMs` for a command from the connected editor; true when one
    // arrived. Without a connection it returns false at once.
    bool waitForEditor(int timeoutMs) const;
    // Writes the track files, unless the XML export is in use.
    void save();
    bool parseRocketXml(const std::string &path);

    // Called at the end of an update in which the editor changed what the demo shows:
    // a new connection, a row set, keys set or deleted. A paused demo is drawn again
    // only when asked, so the player redraws on it.
    void setChangeHandler(std::function<void()> handler) { changeHandler = std::move(handler); }
    // The editor moved its cursor: the clock goes to the row, and the row is kept as
    // given, so that the row shown and sent back is the editor's, whatever the tempo.
    void seekToEditorRow(int editorRow);
    // The row the editor last put its cursor on, while the rows are counted on from it
    // (the clock has not gone back before it); false when the editor gave none. The
    // editor's greeting gives one before the demo's first frame.
    bool getEditorRow(int &editorRowOut) const;

private:
    void loadTrackFiles(const std::string &directory);
    // The row at the clock's time: counted on from the editor's last row while the
    // clock has not gone back before it.
    double currentRow();

    Timer *timer = nullptr;
    std::unique_ptr<sync_device> device;
    double rowsPerBeat = 8.0;
    double row = 0.0;
    bool connected = false;
    bool rocketXmlInUse = false;
    std::string basePath;

    // The editor's last row, the clock's beat it landed on and the rows per beat then.
    struct EditorRow {
        bool set = false;
        int row = 0;
        double beats = 0.0;
        double rowsPerBeat = 0.0;
    } editorRow;
    // The row the editor's cursor was last put on: by the editor itself, or by the last
    // row sent to it.
    int32_t editorKnownRow = INT32_MIN;
    // Whether the clock played when the last update began: a pause made since then, by
    // the demo's side (a key, the editor window, a warning that pauses, a script) or by
    // the editor during that update, shows its time only from this update on.
    bool playingAtLastUpdate = false;
    bool shownChanged = false;
    std::function<void()> changeHandler;
};
