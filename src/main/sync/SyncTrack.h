// One sync track: keys sorted by row, found by binary search, and the value between
// two keys by the first key's interpolation. The editor protocol edits keys one by one;
// the track files and the XML export replace them wholesale.
#pragma once

#include "script/ScriptObjectRegistry.h"

#include <cstdint>
#include <string>
#include <vector>

enum key_type : int32_t {
    KEY_STEP = 0,
    KEY_LINEAR = 1,
    KEY_SMOOTH = 2,
    KEY_RAMP = 3,
    KEY_TYPE_COUNT = 4,
};

struct track_key {
    int32_t row = 0;
    float value = 0.0f;
    // Interpolation from this key to the next one (key_type).
    int32_t type = KEY_STEP;
};

struct sync_track {
    explicit sync_track(std::string name) : name(std::move(name)) {}
    sync_track(const sync_track &) = delete;
    sync_track &operator=(const sync_track &) = delete;

    std::string name;
    // Strictly ascending rows, at most one key per row.
    std::vector<track_key> keys;
    // Set when a connection dropped the keys and cleared by the first key the editor
    // sends: until then the track holds nothing of its own and its file must not be
    // overwritten with that nothing.
    bool awaitingEditor = false;
    // Scripts hold tracks by pointer; a handle to a track that is gone reads as none.
    ScriptObjectRegistration registration{this, ScriptObjectKind::SyncTrack};
};

// Index of the key on `row`, or the bitwise complement of the index it would be
// inserted at.
int sync_find_key(const sync_track *track, int row);
// Inserts the key, or replaces value and type of the key on its row. 0, or -1 when
// memory runs out (the track is unchanged then).
int sync_set_key(sync_track *track, const track_key *key);
// Removes the key on `row`; a row without a key changes nothing. Always 0.
int sync_del_key(sync_track *track, int row);
// One editor edit: the key set on its row, or with `remove` the key on that row deleted.
struct sync_key_edit {
    track_key key;
    bool remove = false;
};
// Applies edits in the order they arrived; of several edits of one row the last one
// decides. Many edits are merged in one pass, so a flood in any row order costs time
// linear in the keys, not a shift of the whole array per key. 0, or -1 when memory
// runs out (the track is unchanged then). The edits may be reordered.
int sync_apply_key_edits(sync_track *track, std::vector<sync_key_edit> &edits);
// The track's value at a fractional row; 0.0 for a track without keys.
double sync_get_val(const sync_track *track, double row);

// Sorts keys read from a file or an export by row; of several keys on one row the
// last one wins, as it would had the editor sent them one after another.
void sync_sort_keys(std::vector<track_key> &keys);
