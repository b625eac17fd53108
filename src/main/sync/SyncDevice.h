// The sync device: the named tracks of a demo in creation order (a track's index is
// its number in the editor protocol), the rule that names each track's ".track" file,
// reading and writing those files, and the connection state the editor client keeps.
#pragma once

#include "sync/SyncTrack.h"
#include "time/SystemTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Maps the plain path of a track file to the path used.
using sync_track_path_transform = std::string (*)(const std::string &path);

constexpr int SYNC_INVALID_SOCKET = -1;

struct sync_device {
    std::string base;
    std::vector<std::unique_ptr<sync_track>> tracks;
    // Name to index, so that per-frame lookups by name do not walk every track.
    std::unordered_map<std::string, size_t> trackIndices;
    sync_track_path_transform trackPathTransform = nullptr;

    // Editor connection (SyncClient).
    int socket = SYNC_INVALID_SOCKET;
    // The last row sent to the editor.
    int32_t row = -1;
    // Bytes of an editor command not yet whole.
    std::vector<uint8_t> pending;
    // When the pending bytes of an unfinished command arrived.
    uint64_t pendingSince = 0;
    // Key edits of the commands handled in this update, by track index, applied
    // together once the update has handled its commands.
    std::vector<std::pair<size_t, sync_key_edit>> keyEdits;
    // Set when an update changed keys; the caller clears it.
    bool keysChanged = false;
    // At most this many bytes of editor commands are taken per update: a flood of
    // commands is spread over frames instead of stalling one.
    size_t receiveBudget = 256 * 1024;
    // How long an editor may leave a command unfinished, and how long connecting to
    // one address (resolve excluded) may take, in milliseconds.
    uint64_t stallTimeout = 2000;
    uint64_t connectTimeout = 2000;
    MillisecondClock clock = SystemTime::getMonotonicTimeInMilliseconds;

    ~sync_device();
};

// A device with no tracks and no connection; null when memory runs out.
std::unique_ptr<sync_device> sync_create_device(const std::string &base);
// Closes the connection and frees every track.
void sync_destroy_device(std::unique_ptr<sync_device> &device);
void sync_set_track_path_callback(sync_device *device, sync_track_path_transform transform);

// Index of the track of exactly that name, or -1.
int find_track(const sync_device *device, const std::string &name);
// Appends a track without keys (no file is read); its index, or -1 when memory runs out.
int create_track(sync_device *device, const std::string &name);
// The track of that name; a new one is filled at once, from its file without a
// connection and by the editor with one. Null only when memory runs out.
sync_track *sync_get_track(sync_device *device, const std::string &name);

// The path of a track's file. With the library's escape (a new device's transform) it
// is base + "_" + name + ".track" escaped as a whole. With any other transform, such as
// the identity the engine installs, it is base + "_" + the name's file name part
// (sync_track_file_part: the name as it stands, but for names that cannot be a file
// name) + ".track", through the transform.
std::string sync_track_path(const sync_device *device, const std::string &name);
// The transform a new device has: letters, digits, "." and "_" kept, every other
// byte written as "-" and two upper-case hexadecimal digits.
std::string sync_track_path_escape(const std::string &path);

// Largest track file that is read (over seven million keys).
constexpr uint64_t SYNC_TRACK_FILE_MAX_SIZE = 64ull * 1024 * 1024;

// Reads a track's keys from its file (sync_track_path). A missing file leaves the track
// as it is; anything but a regular file, a file beyond the size cap, or one that is not
// a whole, well-formed track is refused with an ERROR entry and leaves the track as it
// is. 0 or -1.
int sync_read_track_file(sync_device *device, sync_track *track);
// Writes one track file; the old file is replaced only once the new one is complete.
// The new file is made under a short temporary name beside it and renamed over the
// old entry, so a symbolic link there is replaced, never followed. 0, or -1 with the
// reason in `why`.
int sync_write_track_file(const sync_track *track, const std::string &path, std::string *why = nullptr);
// Writes every track's file, a track without keys as a file without keys. Unless
// `unanswered` is set, tracks still waiting for their keys from the editor are left
// alone (their request may still be on its way). A track that cannot be written is
// logged with the reason and does not stop the others; -1 when any failed.
int sync_save_tracks(sync_device *device, bool unanswered = false);
