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

bool fileExists(const std::string &path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

bool modificationTime(const std::string &path, struct timespec &time) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return false;
    }
    time = status.st_mtim;
    return true;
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

int ownerOf(const sync_device *device, const std::string &path) {
    auto owner = device->fileOwners.find(path);
    return owner == device->fileOwners.end() ? -1 : static_cast<int>(owner->second);
}

// The track's raw file, read by another track as that track's encoded file ("a-2Db"
// read for "a-b" before "a-2Db" was asked for): it is this track's own, so it takes it
// over; the other keeps the keys it read and moves to a file of its own.
void takeOverRawFile(sync_device *device, size_t index, const std::string &raw) {
    const int other = ownerOf(device, raw);
    if (other < 0 || static_cast<size_t>(other) == index) {
        return;
    }
    sync_track &moved = *device->tracks[static_cast<size_t>(other)];
    device->fileOwners[raw] = index;
    device->tracks[index]->file = raw;
    moved.file.clear();
    std::string why;
    const std::string movedTo = sync_track_claim_file(device, static_cast<size_t>(other), &why);
    // Where the other track has a file of its own, its keys are the ones in it.
    if (!movedTo.empty() && fileExists(movedTo)) {
        readKeys(movedTo, moved);
    }
    LOG_INFO("Sync tracks '%s' and '%s' were read from one file '%s': it stays the file of '%s', and '%s' is saved to "
             "'%s'%s",
             device->tracks[index]->name.c_str(), moved.name.c_str(), raw.c_str(), device->tracks[index]->name.c_str(),
             moved.name.c_str(), movedTo.c_str(), movedTo.empty() ? (" (no file: " + why + ")").c_str() : "");
}

// The file to read a track from: its raw name, or the library's encoded name, or of
// both the newer (the raw one on a tie). A file that is another track's is not read.
// `index` is the track's in the device, -1 for a track the device does not hold.
std::string chooseTrackFile(sync_device *device, const std::string &name, int index) {
    const std::string raw = sync_track_raw_path(device, name);
    std::string encoded = sync_track_encoded_path(device, name);
    if (!raw.empty() && index >= 0) {
        takeOverRawFile(device, static_cast<size_t>(index), raw);
    }
    const int encodedOwner = encoded.empty() ? -1 : ownerOf(device, encoded);
    if (encodedOwner >= 0 && encodedOwner != index) {
        if (fileExists(encoded)) {
            LOG_INFO("Sync track '%s' does not read '%s': it is the file of track '%s'", name.c_str(), encoded.c_str(),
                     device->tracks[static_cast<size_t>(encodedOwner)]->name.c_str());
        }
        encoded.clear();
    }
    struct timespec rawTime {};
    struct timespec encodedTime {};
    if (encoded.empty() || !modificationTime(encoded, encodedTime)) {
        return raw;
    }
    if (raw.empty() || !modificationTime(raw, rawTime)) {
        return encoded;
    }
    bool encodedNewer = encodedTime.tv_sec != rawTime.tv_sec ? encodedTime.tv_sec > rawTime.tv_sec
                                                             : encodedTime.tv_nsec > rawTime.tv_nsec;
    const std::string &chosen = encodedNewer ? encoded : raw;
    const std::string &other = encodedNewer ? raw : encoded;
    LOG_INFO("Sync track '%s' has two files, reading the newer '%s' over '%s'", name.c_str(), chosen.c_str(),
             other.c_str());
    return chosen;
}

}  // namespace

int sync_read_track_file(sync_device *device, sync_track *track) {
    const int index = find_track(device, track->name);
    const std::string path = chooseTrackFile(device, track->name, index);
    if (path.empty()) {
        return -1;
    }
    // The file read is the track's from now on, also when it holds nothing usable: a
    // save writes the keys back where they came from.
    if (index >= 0 && ownerOf(device, path) < 0) {
        device->fileOwners[path] = static_cast<size_t>(index);
        track->file = path;
    }
    return readKeys(path, *track);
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
    for (size_t index = 0; index < device->tracks.size(); index++) {
        const sync_track &track = *device->tracks[index];
        if (track.awaitingEditor && !unanswered) {
            continue;
        }
        std::string why;
        const std::string path = sync_track_claim_file(device, index, &why);
        if (path.empty() || sync_write_track_file(&track, path, &why) != 0) {
            LOG_ERROR("Could not save sync track '%s' to '%s': %s", track.name.c_str(),
                      path.empty() ? sync_track_path(device, track.name).c_str() : path.c_str(), why.c_str());
            result = -1;
        }
    }
    return result;
}
