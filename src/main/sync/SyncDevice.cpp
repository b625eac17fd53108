// Track bookkeeping of the sync device and the names of the track files.
#include "sync/SyncDevice.h"

#include "sync/SyncClient.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

sync_device::~sync_device() {
    sync_close_connection(this);
}

std::unique_ptr<sync_device> sync_create_device(const std::string &base) {
    std::unique_ptr<sync_device> device(new (std::nothrow) sync_device());
    if (device) {
        device->base = base;
        device->trackPathTransform = sync_track_path_escape;
    }
    return device;
}

void sync_destroy_device(std::unique_ptr<sync_device> &device) {
    device.reset();
}

void sync_set_track_path_callback(sync_device *device, sync_track_path_transform transform) {
    device->trackPathTransform = transform;
}

int find_track(const sync_device *device, const std::string &name) {
    auto found = device->trackIndices.find(name);
    return found == device->trackIndices.end() ? -1 : static_cast<int>(found->second);
}

int create_track(sync_device *device, const std::string &name) {
    try {
        device->tracks.push_back(std::make_unique<sync_track>(name));
        try {
            device->trackIndices.emplace(name, device->tracks.size() - 1);
        } catch (const std::bad_alloc &) {
            device->tracks.pop_back();
            throw;
        }
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return static_cast<int>(device->tracks.size() - 1);
}

sync_track *sync_get_track(sync_device *device, const std::string &name) {
    int index = find_track(device, name);
    if (index >= 0) {
        return device->tracks[static_cast<size_t>(index)].get();
    }
    index = create_track(device, name);
    if (index < 0) {
        return nullptr;
    }
    sync_track *track = device->tracks[static_cast<size_t>(index)].get();
    if (device->socket != SYNC_INVALID_SOCKET) {
        track->awaitingEditor = true;
        sync_request_track(device, static_cast<size_t>(index));
    } else {
        sync_read_track_file(device, track);
    }
    return track;
}

std::string sync_track_path(const sync_device *device, const std::string &name) {
    std::string path = device->base + "_" + name + ".track";
    return device->trackPathTransform ? device->trackPathTransform(path) : path;
}

namespace {

const char HEX[] = "0123456789ABCDEF";

int hexDigit(char c) {
    const char *found = c ? std::strchr(HEX, c) : nullptr;
    return found ? static_cast<int>(found - HEX) : -1;
}

}  // namespace

std::string sync_track_path_escape(const std::string &path) {
    std::string escaped;
    escaped.reserve(path.size());
    for (char c : path) {
        unsigned char byte = static_cast<unsigned char>(c);
        bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                    byte == '.' || byte == '_';
        if (kept) {
            escaped += c;
        } else {
            escaped += '-';
            escaped += HEX[byte >> 4];
            escaped += HEX[byte & 0x0F];
        }
    }
    return escaped;
}

std::string sync_track_name_encode(const std::string &name) {
    return sync_track_path_escape(name);
}

namespace {

// What an escape in a file name may stand for. The library escapes every byte but
// letters, digits, "_" and "."; of those, a decoding may give back the printable ones
// that names of tracks hold (":" of "group:name", "-", space...). Separators and control
// characters would lead a save out of the sync directory or cut its path, and the
// characters no portable file name holds make "-2A" far likelier a name of its own.
bool separatorOrControl(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '/' || c == '\\';
}

bool decodable(unsigned char c) {
    return c < 0x80 && !separatorOrControl(c) && !std::strchr("*?\"<>|", c);
}

// "sync_" + name + ".track" must fit one directory entry.
constexpr size_t FILE_NAME_MAX = 255;
constexpr size_t FILE_NAME_EXTRA = 5 + 6;

}  // namespace

std::string sync_track_name_decode(const std::string &part) {
    std::string decoded;
    decoded.reserve(part.size());
    for (size_t i = 0; i < part.size(); i++) {
        if (part[i] != '-') {
            decoded += part[i];
            continue;
        }
        int high = i + 2 < part.size() ? hexDigit(part[i + 1]) : -1;
        int low = i + 2 < part.size() ? hexDigit(part[i + 2]) : -1;
        if (high < 0 || low < 0) {
            return part;
        }
        const unsigned char byte = static_cast<unsigned char>(high << 4 | low);
        if (!decodable(byte)) {
            return part;
        }
        decoded += static_cast<char>(byte);
        i += 2;
    }
    // Only what the library itself would have written counts: "-41" is an "A" it
    // never escapes, and a name such as "a-b" is plain.
    return sync_track_name_encode(decoded) == part ? decoded : part;
}

bool sync_track_name_is_file_safe(const std::string &name) {
    if (name.size() + FILE_NAME_EXTRA > FILE_NAME_MAX) {
        return false;
    }
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return separatorOrControl(static_cast<unsigned char>(c)); });
}

std::string sync_track_raw_path(const sync_device *device, const std::string &name) {
    if (device->trackPathTransform != sync_track_path_escape && !sync_track_name_is_file_safe(name)) {
        return "";
    }
    return sync_track_path(device, name);
}

std::string sync_track_encoded_path(const sync_device *device, const std::string &name) {
    if (device->trackPathTransform == sync_track_path_escape) {
        return "";
    }
    const std::string part = sync_track_name_encode(name);
    if (part.size() + FILE_NAME_EXTRA > FILE_NAME_MAX) {
        return "";
    }
    std::string encoded = device->base + "_" + part + ".track";
    return encoded == sync_track_raw_path(device, name) ? "" : encoded;
}

std::string sync_track_claim_file(sync_device *device, size_t index, std::string *why) {
    sync_track &track = *device->tracks[index];
    auto freeFor = [device, index](const std::string &path) {
        auto owner = device->fileOwners.find(path);
        return owner == device->fileOwners.end() || owner->second == index;
    };
    if (!track.file.empty() && freeFor(track.file)) {
        device->fileOwners[track.file] = index;
        return track.file;
    }
    const std::string raw = sync_track_raw_path(device, track.name);
    const std::string encoded = sync_track_encoded_path(device, track.name);
    for (const std::string &candidate : {raw, encoded}) {
        if (!candidate.empty() && freeFor(candidate)) {
            device->fileOwners[candidate] = index;
            track.file = candidate;
            return candidate;
        }
    }
    if (why) {
        *why = raw.empty() && encoded.empty() ? "the name is too long for a file name"
                                              : "its files belong to other tracks";
    }
    return "";
}
