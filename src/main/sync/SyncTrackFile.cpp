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

// The track's keys from the file at `path`: 0, or -1 with the keys unchanged.
int readKeys(const std::string &path, sync_track &track) {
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
    track.keys = std::move(keys);
    return 0;
}

}  // namespace

int sync_read_track_file(sync_device *device, sync_track *track) {
    return readKeys(sync_track_path(device, track->name), *track);
}

int sync_write_track_file(const sync_track *track, const std::string &path, std::string *why) {
    auto failed = [why](const char *reason) {
        if (why) {
            *why = reason;
        }
        return -1;
    };
    std::vector<uint8_t> bytes;
    bytes.reserve(COUNT_SIZE + KEY_SIZE * track->keys.size());
    appendLittleEndian(bytes, static_cast<uint32_t>(track->keys.size()));
    for (const track_key &key : track->keys) {
        appendLittleEndian(bytes, static_cast<uint32_t>(key.row));
        appendLittleEndian(bytes, bitsOfFloat(key.value));
        bytes.push_back(static_cast<uint8_t>(key.type));
    }
    // Written beside the old file and renamed over it: a full disk or a crash never
    // leaves a track file half written. The temporary name is short (a track's own file
    // name may already be as long as a name can be) and new (O_EXCL: no link followed).
    const size_t slash = path.rfind('/');
    std::string temporary = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".sync-XXXXXX";
    int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) {
        return failed(std::strerror(errno));
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            break;
        }
        done += static_cast<size_t>(wrote);
    }
    const int writeError = done == bytes.size() ? 0 : errno;
    // mkostemp makes the file readable by its owner alone; a track file is an ordinary one.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    if (close(fd) != 0 || writeError != 0 || done != bytes.size()) {
        unlink(temporary.c_str());
        return failed(writeError != 0 ? std::strerror(writeError) : "could not write the file");
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        unlink(temporary.c_str());
        return failed(std::strerror(renameError));
    }
    return 0;
}

int sync_save_tracks(sync_device *device, bool unanswered) {
    int result = 0;
    for (const std::unique_ptr<sync_track> &each : device->tracks) {
        const sync_track &track = *each;
        if (track.awaitingEditor && !unanswered) {
            continue;
        }
        std::string why;
        const std::string path = sync_track_path(device, track.name);
        if (sync_write_track_file(&track, path, &why) != 0) {
            LOG_ERROR("Could not save sync track '%s' to '%s': %s", track.name.c_str(), path.c_str(), why.c_str());
            result = -1;
        }
    }
    return result;
}
