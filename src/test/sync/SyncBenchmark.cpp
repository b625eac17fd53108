// How fast the sync reaches the demo: a key edit sent by an editor peer on 127.0.0.1
// until the engine reads the new value, beside the same bytes over a plain loopback
// socket (the transport alone); and reading 100 tracks by name per frame, beside
// reading them through handles (the value lookup alone).
#include "Settings.h"
#include "io/File.h"
#include "support/SyncEditorPeer.h"
#include "support/TestSupport.h"
#include "sync/SyncRocket.h"
#include "time/Timer.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

void BM_SyncKeyEditToValue(benchmark::State &state) {
    SyncEditorPeer peer;
    std::unique_ptr<sync_device> device = sync_create_device("/nonexistent/sync");
    create_track(device.get(), "x");
    peer.expectClient();
    if (sync_tcp_connect(device.get(), "127.0.0.1", peer.port()) != 0 || !peer.waitClient()) {
        state.SkipWithError("no connection to the editor peer");
        return;
    }
    peer.receive(6);
    const sync_track *track = device->tracks[0].get();
    float value = 0.0f;
    int64_t updates = 0;
    for (auto _ : state) {
        value += 1.0f;
        peer.send(SyncEditorPeer::setKey(0, 0, value, KEY_STEP));
        // The frame loop's update, run until the edit has arrived.
        do {
            sync_update(device.get(), 0, nullptr, nullptr);
            updates++;
        } while (sync_get_val(track, 0.0) != value);
    }
    state.counters["updates_per_edit"] = static_cast<double>(updates) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SyncKeyEditToValue)->UseRealTime();

// The same 14 bytes over a loopback connection, read without any protocol handling.
void BM_SyncKeyEditReferenceLoopback(benchmark::State &state) {
    SyncEditorPeer peer("");
    peer.expectClient();
    int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(peer.port());
    int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    if (connect(client, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        state.SkipWithError("no loopback connection");
        close(client);
        return;
    }
    send(client, "hello, synctracker!", 19, MSG_NOSIGNAL);
    peer.waitClient();
    const Bytes edit = SyncEditorPeer::setKey(0, 0, 1.0f, KEY_STEP);
    uint8_t buffer[64];
    for (auto _ : state) {
        peer.send(edit);
        size_t got = 0;
        while (got < edit.size()) {
            ssize_t n = recv(client, buffer + got, sizeof(buffer) - got, MSG_DONTWAIT);
            if (n > 0) {
                got += static_cast<size_t>(n);
            }
        }
        benchmark::DoNotOptimize(buffer);
    }
    close(client);
}
BENCHMARK(BM_SyncKeyEditReferenceLoopback)->UseRealTime();

constexpr int TRACK_COUNT = 100;

// 100 tracks "scene:trackNN" of 64 linear keys each, and the clock somewhere inside them.
class HundredTracks {
public:
    HundredTracks() {
        LoggerSettings::getInstance().logLevel = 4;
        setProjectPath(scratch.path());
        mkdir((scratch.path() + "/sync").c_str(), 0755);
        timer.setBeatsPerMinute(120.0);
        timer.start();
        timer.pause(true);
        timer.setTime(7.3);
        ready = sync.init(&timer);
        for (int i = 0; i < TRACK_COUNT && ready; i++) {
            char name[32];
            std::snprintf(name, sizeof(name), "scene:track%02d", i);
            names.push_back(name);
            sync_track *track = sync.getTrack(name);
            for (int k = 0; k < 64; k++) {
                track_key key{k * 4, static_cast<float>(k % 7), KEY_LINEAR};
                sync_set_key(track, &key);
            }
            tracks.push_back(track);
        }
        sync.update();
    }
    ~HundredTracks() { sync.exit(); }

    ScratchDirectory scratch;
    Timer timer;
    SyncRocket sync;
    std::vector<std::string> names;
    std::vector<const sync_track *> tracks;
    bool ready = false;
};

void BM_SyncRead100TracksByName(benchmark::State &state) {
    HundredTracks fixture;
    if (!fixture.ready) {
        state.SkipWithError("no sync directory");
        return;
    }
    for (auto _ : state) {
        fixture.sync.update();
        double sum = 0.0;
        for (const std::string &name : fixture.names) {
            sum += fixture.sync.getValue(name);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SyncRead100TracksByName);

void BM_SyncRead100TracksReferenceByHandle(benchmark::State &state) {
    HundredTracks fixture;
    if (!fixture.ready) {
        state.SkipWithError("no sync directory");
        return;
    }
    for (auto _ : state) {
        fixture.sync.update();
        double sum = 0.0;
        for (const sync_track *track : fixture.tracks) {
            sum += fixture.sync.getTrackValue(track);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SyncRead100TracksReferenceByHandle);

}  // namespace
