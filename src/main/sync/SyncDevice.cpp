// Track bookkeeping of the sync device and the names of the track files.
#include "sync/SyncDevice.h"

#include "sync/SyncClient.h"
#include "sync/SyncTrackFileName.h"

#include <new>

// Closing the connection here means resetting or destroying the device also releases its socket.
sync_device::~sync_device() {
    sync_close_connection(this);
}

std::unique_ptr<sync_device> sync_create_device(const std::string &base) {
    // The nothrow new turns running out of memory into a null result instead of an exception, as
    // the header promises.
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
        // The vector and the map must stay in step: if the map insert throws, the just-added track
        // is popped again, so no track exists without its index entry.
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
    // The new track is always last, so its index is size minus one; the third track created gets
    // index 2.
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
        // With an editor connected, the track is filled by the editor's answer, so it is marked as
        // waiting; a failed request closes the connection and is noticed by the next update.
        track->awaitingEditor = true;
        sync_request_track(device, static_cast<size_t>(index));
    } else {
        sync_read_track_file(device, track);
    }
    return track;
}

std::string sync_track_path(const sync_device *device, const std::string &name) {
    // The library's escape covers the whole path, names included.
    const bool escapesPath = device->trackPathTransform == sync_track_path_escape;
    // The pointer comparison picks the raw name only when the escape will run over the whole path;
    // other transforms get the name's file part.
    std::string path = device->base + "_" + (escapesPath ? name : sync_track_file_part(name)) + ".track";
    // A null transform leaves the plain path unchanged.
    return device->trackPathTransform ? device->trackPathTransform(path) : path;
}

std::string sync_track_path_escape(const std::string &path) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(path.size());
    for (char c : path) {
        unsigned char byte = static_cast<unsigned char>(c);
        bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                    byte == '.' || byte == '_';
        if (kept) {
            escaped += c;
        } else {
            // Each other byte becomes three characters: a space (0x20) gives "-20" and "/" (0x2F)
            // gives "-2F".
            escaped += '-';
            escaped += HEX[byte >> 4];
            escaped += HEX[byte & 0x0F];
        }
    }
    return escaped;
}
