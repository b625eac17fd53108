// Key search, insertion, deletion and the interpolated value of a track. The value
// lookup runs for every sync-fed uniform and script query every frame: one binary
// search, at most one interpolation, no allocation.
#include "sync/SyncTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

int sync_find_key(const sync_track *track, int row) {
    int lo = 0;
    int hi = static_cast<int>(track->keys.size());
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        int midRow = track->keys[static_cast<size_t>(mid)].row;
        if (midRow < row) {
            lo = mid + 1;
        } else if (midRow > row) {
            hi = mid;
        } else {
            return mid;
        }
    }
    return -lo - 1;
}

int sync_set_key(sync_track *track, const track_key *key) {
    int index = sync_find_key(track, key->row);
    if (index >= 0) {
        track->keys[static_cast<size_t>(index)].value = key->value;
        track->keys[static_cast<size_t>(index)].type = key->type;
        return 0;
    }
    try {
        track->keys.insert(track->keys.begin() + (-index - 1), *key);
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return 0;
}

int sync_del_key(sync_track *track, int row) {
    int index = sync_find_key(track, row);
    if (index >= 0) {
        track->keys.erase(track->keys.begin() + index);
        if (track->keys.empty()) {
            track->keys.shrink_to_fit();
        }
    }
    return 0;
}

int sync_apply_key_edits(sync_track *track, std::vector<sync_key_edit> &edits) {
    // A handful of edits (a key typed in the editor) go in one by one, without copying
    // a long track.
    constexpr size_t FEW_EDITS = 8;
    if (edits.size() <= FEW_EDITS) {
        for (const sync_key_edit &edit : edits) {
            if (edit.remove) {
                sync_del_key(track, edit.key.row);
            } else if (sync_set_key(track, &edit.key) != 0) {
                return -1;
            }
        }
        return 0;
    }
    std::stable_sort(edits.begin(), edits.end(),
                     [](const sync_key_edit &a, const sync_key_edit &b) { return a.key.row < b.key.row; });
    std::vector<track_key> merged;
    try {
        merged.reserve(track->keys.size() + edits.size());
    } catch (const std::bad_alloc &) {
        return -1;
    }
    auto key = track->keys.cbegin();
    for (size_t i = 0; i < edits.size(); i++) {
        // The stable sort keeps arrival order within a row: the last edit of it wins.
        if (i + 1 < edits.size() && edits[i + 1].key.row == edits[i].key.row) {
            continue;
        }
        const sync_key_edit &edit = edits[i];
        while (key != track->keys.cend() && key->row < edit.key.row) {
            merged.push_back(*key++);
        }
        if (key != track->keys.cend() && key->row == edit.key.row) {
            ++key;
        }
        if (!edit.remove) {
            merged.push_back(edit.key);
        }
    }
    merged.insert(merged.end(), key, track->keys.cend());
    track->keys.swap(merged);
    return 0;
}

namespace {

// The whole row a fractional row falls on, kept inside the range of key rows.
int floorRow(double row) {
    double whole = std::floor(row);
    if (!(whole > std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (whole > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int>(whole);
}

}  // namespace

double sync_get_val(const sync_track *track, double row) {
    const std::vector<track_key> &keys = track->keys;
    if (keys.empty()) {
        return 0.0;
    }
    int index = sync_find_key(track, floorRow(row));
    if (index < 0) {
        index = -index - 2;
    }
    if (index < 0) {
        return keys.front().value;
    }
    if (static_cast<size_t>(index) >= keys.size() - 1) {
        return keys.back().value;
    }
    const track_key &k0 = keys[static_cast<size_t>(index)];
    const track_key &k1 = keys[static_cast<size_t>(index) + 1];
    double t = (row - k0.row) / (static_cast<double>(k1.row) - k0.row);
    double v0 = k0.value;
    double span = static_cast<double>(k1.value) - v0;
    switch (k0.type) {
    case KEY_STEP:
        return v0;
    case KEY_LINEAR:
        return v0 + span * t;
    case KEY_SMOOTH:
        return v0 + span * t * t * (3.0 - 2.0 * t);
    case KEY_RAMP:
        return v0 + span * std::pow(t, 2.0);
    default:
        return 0.0;
    }
}

void sync_sort_keys(std::vector<track_key> &keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const track_key &a, const track_key &b) { return a.row < b.row; });
    // Keep the last key of each run of equal rows.
    auto last = keys.begin();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (last != keys.begin() && (last - 1)->row == it->row) {
            *(last - 1) = *it;
        } else {
            *last++ = *it;
        }
    }
    keys.erase(last, keys.end());
}
