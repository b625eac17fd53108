// The ".track" file: a signed 32-bit key count, then per key the row (signed 32-bit),
// the value (IEEE-754 single) and the interpolation type (one byte), all little-endian,
// 4 + 9 bytes per key, no header. Files come from disk and may be cut short or damaged,
// or be no file at all: only a regular file within the size cap is read, and it is
// taken only when it is exactly what its count says.
#include "Logger.h"
#include "sync/SyncDevice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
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

namespace {

enum class ReadResult { MISSING, REFUSED, READ };

// The whole content of a regular file no larger than the cap. Directories, FIFOs,
// devices and sockets are refused before they are opened (a FIFO would block the
// open, a device never end), and what was opened is checked again.
ReadResult readRegularFile(const std::string &path, std::vector<uint8_t> &bytes) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return ReadResult::MISSING;
        }
        refuse(path, std::strerror(errno));
        return ReadResult::REFUSED;
    }
    if (!S_ISREG(status.st_mode)) {
        refuse(path, "not a regular file");
        return ReadResult::REFUSED;
    }
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        refuse(path, std::strerror(errno));
        return ReadResult::REFUSED;
    }
    ReadResult result = ReadResult::READ;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        refuse(path, "not a regular file");
        result = ReadResult::REFUSED;
    } else if (static_cast<uint64_t>(status.st_size) > SYNC_TRACK_FILE_MAX_SIZE) {
        LOG_ERROR("Could not read sync track file '%s': larger than %" PRIu64 " bytes", path.c_str(),
                  SYNC_TRACK_FILE_MAX_SIZE);
        result = ReadResult::REFUSED;
    } else {
        try {
            // One byte more than the size: a file that grew meanwhile shows as a size
            // that does not match its key count.
            bytes.resize(static_cast<size_t>(status.st_size) + 1);
            size_t filled = 0;
            while (filled < bytes.size()) {
                ssize_t got = read(fd, bytes.data() + filled, bytes.size() - filled);
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got < 0) {
                    refuse(path, std::strerror(errno));
                    result = ReadResult::REFUSED;
                    break;
                }
                if (got == 0) {
                    break;
                }
                filled += static_cast<size_t>(got);
            }
            bytes.resize(filled);
        } catch (const std::bad_alloc &) {
            refuse(path, "out of memory");
            result = ReadResult::REFUSED;
        }
    }
    close(fd);
    return result;
}

bool modificationTime(const std::string &path, struct timespec &time) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return false;
    }
    time = status.st_mtim;
    return true;
}

// The file to read a track from: its plain name, or the library's encoded name, or of
// both the newer (the plain one on a tie).
std::string chooseTrackFile(const sync_device *device, const std::string &name) {
    std::string path = sync_track_path(device, name);
    std::string encoded = sync_track_encoded_path(device, name);
    struct timespec plainTime {};
    struct timespec encodedTime {};
    if (encoded.empty() || !modificationTime(encoded, encodedTime)) {
        return path;
    }
    if (!modificationTime(path, plainTime)) {
        return encoded;
    }
    bool encodedNewer = encodedTime.tv_sec != plainTime.tv_sec ? encodedTime.tv_sec > plainTime.tv_sec
                                                               : encodedTime.tv_nsec > plainTime.tv_nsec;
    const std::string &chosen = encodedNewer ? encoded : path;
    const std::string &other = encodedNewer ? path : encoded;
    LOG_INFO("Sync track '%s' has two files, reading the newer '%s' over '%s'", name.c_str(), chosen.c_str(),
             other.c_str());
    return chosen;
}

}  // namespace

int sync_read_track_file(const sync_device *device, sync_track *track) {
    std::string path = chooseTrackFile(device, track->name);
    std::vector<uint8_t> bytes;
    if (readRegularFile(path, bytes) != ReadResult::READ) {
        return -1;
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
    std::vector<track_key> keys;
    try {
        keys.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc &) {
        return refuse(path, "out of memory");
    }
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
        if (sync_write_track_file(track.get(), sync_track_write_path(device, track->name)) != 0) {
            result = -1;
        }
    }
    return result;
}
