// The ".track" file: a signed 32-bit key count, then per key the row (signed 32-bit),
// the value (IEEE-754 single) and the interpolation type (one byte), all little-endian,
// 4 + 9 bytes per key, no header. Files come from disk and may be cut short or damaged:
// a file is taken only when it is exactly what its count says.
#include "Logger.h"
#include "sync/SyncDevice.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

namespace {

constexpr size_t COUNT_SIZE = 4;
constexpr size_t KEY_SIZE = 9;

uint32_t readLittleEndian(const uint8_t *bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void appendLittleEndian(std::vector<uint8_t> &out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

float floatOfBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint32_t bitsOfFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

int refuse(const std::string &path, const char *reason) {
    LOG_ERROR("Could not read sync track file '%s': %s", path.c_str(), reason);
    return -1;
}

}  // namespace

int sync_read_track_file(const sync_device *device, sync_track *track) {
    std::string path = sync_track_path(device, track->name);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return -1;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::bad_alloc &) {
        return refuse(path, "out of memory");
    }
    if (file.bad()) {
        return refuse(path, "read error");
    }
    if (bytes.size() < COUNT_SIZE) {
        return refuse(path, "no key count");
    }
    int32_t count = static_cast<int32_t>(readLittleEndian(bytes.data()));
    if (count < 0) {
        return refuse(path, "negative key count");
    }
    if (bytes.size() != COUNT_SIZE + KEY_SIZE * static_cast<uint64_t>(count)) {
        return refuse(path, "file size does not match the key count");
    }
    std::vector<track_key> keys(static_cast<size_t>(count));
    const uint8_t *at = bytes.data() + COUNT_SIZE;
    for (track_key &key : keys) {
        key.row = static_cast<int32_t>(readLittleEndian(at));
        key.value = floatOfBits(readLittleEndian(at + 4));
        key.type = static_cast<int8_t>(at[8]);
        if (key.type < 0 || key.type >= KEY_TYPE_COUNT) {
            return refuse(path, "unknown interpolation type");
        }
        at += KEY_SIZE;
    }
    sync_sort_keys(keys);
    track->keys = std::move(keys);
    return 0;
}

int sync_write_track_file(const sync_track *track, const std::string &path) {
    std::vector<uint8_t> bytes;
    bytes.reserve(COUNT_SIZE + KEY_SIZE * track->keys.size());
    appendLittleEndian(bytes, static_cast<uint32_t>(track->keys.size()));
    for (const track_key &key : track->keys) {
        appendLittleEndian(bytes, static_cast<uint32_t>(key.row));
        appendLittleEndian(bytes, bitsOfFloat(key.value));
        bytes.push_back(static_cast<uint8_t>(key.type));
    }
    // Written beside the old file and renamed over it: a full disk or a crash never
    // leaves a track file half written.
    std::string temporary = path + ".tmp";
    FILE *file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        return -1;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return -1;
    }
    return 0;
}

int sync_save_tracks(const sync_device *device) {
    int result = 0;
    for (const std::unique_ptr<sync_track> &track : device->tracks) {
        if (track->awaitingEditor) {
            continue;
        }
        if (sync_write_track_file(track.get(), sync_track_path(device, track->name)) != 0) {
            result = -1;
        }
    }
    return result;
}
