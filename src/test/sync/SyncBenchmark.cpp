// How fast the sync reaches the demo: a key edit sent by an editor peer on 127.0.0.1
// until the engine reads the new value, beside the same bytes over a plain loopback
// socket (the transport alone); a key edit sent while the editor holds the demo paused
// until the first frame that shows it, counted in frames of the player, beside the
// same bytes over plain loopback read at the same point of the same frames; and
// reading 100 tracks by name per frame, beside reading them through handles (the value
// lookup alone); and the milliseconds from a paused edit to the swap that shows it,
// beside a bare socket read by a 60 Hz loop that then draws and swaps the same frame.
#include "EnginePlayer.h"
#include "Settings.h"
#include "audio/RecordingTimeline.h"
#include "io/File.h"
#include "script/ScriptEngineDuktape.h"
#include "support/BenchmarkPlayer.h"
#include "support/SideBySide.h"
#include "support/SyncEditorPeer.h"
#include "support/TestSupport.h"
#include "support/TinyProject.h"
#include "sync/SyncRocket.h"
#include "time/Timer.h"
#include "ui/Window.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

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

// The player of this process on a tiny demo of these benchmarks' own, whatever another
// benchmark of the run played before: a paused edit measured on another demo (the
// example, with its song and tracks) would measure that demo's frames.
EnginePlayer *runningPlayer() {
    static ScratchDirectory project;
    static const bool written = (writeTinyProject(project.path(), TinyProject()), true);
    (void)written;
    LoggerSettings::getInstance().showMessageBox = false;
    if (!playBenchmarkProject(project.path(), 64, 36)) {
        return nullptr;
    }
    EnginePlayer &player = EnginePlayer::getInstance();
    // Other benchmarks' GL programs may have left their own context current.
    player.getWindow(WINDOW_TYPE_MAIN)->bindGraphicsContext();
    return &player;
}

// The value at a share of the sorted samples (nearest rank).
double percentile(std::vector<int> samples, double share) {
    std::sort(samples.begin(), samples.end());
    size_t rank = static_cast<size_t>(share * static_cast<double>(samples.size()) + 0.999999);
    return samples[std::min(samples.size(), std::max<size_t>(rank, 1)) - 1];
}

void reportFrames(benchmark::State &state, const char *name, const std::vector<int> &frames) {
    state.counters[std::string(name) + "_frames_min"] = *std::min_element(frames.begin(), frames.end());
    state.counters[std::string(name) + "_frames_p50"] = percentile(frames, 0.50);
    state.counters[std::string(name) + "_frames_p95"] = percentile(frames, 0.95);
    state.counters[std::string(name) + "_frames_max"] = *std::max_element(frames.begin(), frames.end());
}

// The editor holds the demo paused, as the GNU Rocket editor does from the moment it
// connects, and sets a key: frames from the edit leaving the editor to the first frame
// that shows it (1: the very next frame). Alternated with the reference: the same 14
// bytes over a plain loopback connection, read once per frame at the point where the
// player handles the editor's commands; frames until all of them are there.
void BM_SyncPausedKeyEditToShownFrame(benchmark::State &state) {
    EnginePlayer *player = runningPlayer();
    if (!player) {
        state.SkipWithError("the player did not start");
        return;
    }
    GuiSettings &gui = GuiSettings::getInstance();
    gui.tool = true;
    gui.editor = true;
    LoggerSettings::getInstance().logLevel = 4;
    mkdir((getProjectPath() + "sync").c_str(), 0755);
    const Bytes connectReply = Bytes{'h', 'e', 'l', 'l', 'o', ',', ' ', 'd', 'e', 'm', 'o', '!'} +
                               SyncEditorPeer::pause(true) + SyncEditorPeer::setRow(0);
    SyncEditorPeer editor(std::string(connectReply.begin(), connectReply.end()));
    gui.gnuRocketHost = "127.0.0.1";
    gui.gnuRocketPort = editor.port();
    editor.expectClient();
    SyncRocket &sync = SyncRocket::getInstance();
    sync.exit();
    if (!sync.init(&player->getTimer()) || !editor.waitClient() || !sync.isConnected()) {
        state.SkipWithError("no connection to the editor peer");
        return;
    }
    const sync_track *track = sync.getTrack("bench");
    editor.receive(1 + 4 + 5);
    double shown = -1.0;
    player->setDrawCallback([&] { shown = sync.getTrackValue(track); });
    for (int i = 0; i < 3; i++) {
        player->processFrame();
    }

    SyncEditorPeer loopbackPeer("");
    loopbackPeer.expectClient();
    int loopback = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(loopbackPeer.port());
    int on = 1;
    setsockopt(loopback, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    if (connect(loopback, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        state.SkipWithError("no loopback connection");
        close(loopback);
        return;
    }
    send(loopback, "hello, synctracker!", 19, MSG_NOSIGNAL);
    loopbackPeer.waitClient();

    constexpr int MOST_FRAMES = 100;
    std::vector<int> engineFrames;
    std::vector<int> loopbackFrames;
    std::vector<int> engineMilliseconds;
    float value = 0.0f;
    for (auto _ : state) {
        value += 1.0f;
        const Bytes edit = SyncEditorPeer::setKey(0, 0, value, KEY_STEP);
        auto sent = std::chrono::steady_clock::now();
        editor.send(edit);
        int frames = 0;
        do {
            player->processFrame();
            frames++;
        } while (shown != value && frames < MOST_FRAMES);
        engineMilliseconds.push_back(static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count()));
        engineFrames.push_back(frames);

        loopbackPeer.send(edit);
        size_t got = 0;
        frames = 0;
        uint8_t buffer[64];
        do {
            ssize_t received = recv(loopback, buffer, sizeof(buffer), MSG_DONTWAIT);
            got += received > 0 ? static_cast<size_t>(received) : 0;
            player->processFrame();
            frames++;
        } while (got < edit.size() && frames < MOST_FRAMES);
        loopbackFrames.push_back(frames);
    }
    close(loopback);
    sync.exit();
    player->getTimer().pause(false);
    gui.tool = false;
    gui.editor = false;
    reportFrames(state, "engine", engineFrames);
    reportFrames(state, "loopback", loopbackFrames);
    std::sort(engineMilliseconds.begin(), engineMilliseconds.end());
    state.counters["engine_ms_p50"] = engineMilliseconds[engineMilliseconds.size() / 2];
}
BENCHMARK(BM_SyncPausedKeyEditToShownFrame)->Iterations(60)->UseRealTime();

// A connection of the "editor" to a bare socket on the loopback interface, as a demo
// would read it with GNU Rocket's own client; -1 when none could be made.
int connectBareSocket(SyncEditorPeer &peer) {
    peer.expectClient();
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(peer.port());
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    send(fd, "hello, synctracker!", 19, MSG_NOSIGNAL);
    peer.waitClient();
    return fd;
}

// Samples in microseconds, reported in milliseconds.
void reportMilliseconds(benchmark::State &state, const char *name, const std::vector<int> &microseconds) {
    state.counters[std::string(name) + "_ms_p50"] = percentile(microseconds, 0.50) / 1000.0;
    state.counters[std::string(name) + "_ms_p95"] = percentile(microseconds, 0.95) / 1000.0;
    state.counters[std::string(name) + "_ms_max"] = *std::max_element(microseconds.begin(), microseconds.end()) / 1000.0;
}

// Wall-clock microseconds: the clock the recording timeline stamps each swap with.
int64_t wallMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The editor holds the demo paused and sets a key at a moment of its own (the demo
// maker's hand), unrelated to the frames: milliseconds from the command leaving the
// editor to the end of the swap that shows it, the player running its paused frames as
// its loop does (editor window off, its longest idle sleep). Alternated with the
// reference: the same command sent the same way to a bare socket that a 60 Hz loop reads
// at the start of each frame; once the command is whole, the loop draws the same frame
// of the player (the demo's pass, the output quad) and swaps it. The recording timeline
// gives both sides the moment each swap ended.
void BM_SyncPausedEditToShownMilliseconds(benchmark::State &state) {
    EnginePlayer *player = runningPlayer();
    if (!player) {
        state.SkipWithError("the player did not start");
        return;
    }
    GuiSettings &gui = GuiSettings::getInstance();
    gui.tool = true;
    gui.editor = false;
    LoggerSettings::getInstance().logLevel = 4;
    mkdir((getProjectPath() + "sync").c_str(), 0755);
    const Bytes connectReply = Bytes{'h', 'e', 'l', 'l', 'o', ',', ' ', 'd', 'e', 'm', 'o', '!'} +
                               SyncEditorPeer::pause(true) + SyncEditorPeer::setRow(0);
    SyncEditorPeer editor(std::string(connectReply.begin(), connectReply.end()));
    gui.gnuRocketHost = "127.0.0.1";
    gui.gnuRocketPort = editor.port();
    editor.expectClient();
    SyncRocket &sync = SyncRocket::getInstance();
    sync.exit();
    if (!sync.init(&player->getTimer()) || !editor.waitClient() || !sync.isConnected()) {
        state.SkipWithError("no connection to the editor peer");
        return;
    }
    const sync_track *track = sync.getTrack("bench");
    editor.receive(1 + 4 + 5);
    RecordingTimeline &timeline = RecordingTimeline::getInstance();
    timeline.open(getProjectPath() + "presented.txt", false);
    // The number the frame that first showed the newest value got on its swap.
    double shown = -1.0;
    uint32_t shownFrame = 0;
    player->setDrawCallback([&] {
        double value = sync.getTrackValue(track);
        if (value != shown) {
            shown = value;
            shownFrame = timeline.getPresentedFrames();
        }
    });
    for (int i = 0; i < 3; i++) {
        player->processFrame();
    }

    SyncEditorPeer bare("");
    int reference = connectBareSocket(bare);
    if (reference < 0) {
        timeline.close();
        state.SkipWithError("no loopback connection");
        return;
    }

    // The moment of each command within the frames: spread over more than a paused
    // frame's length, the same series for both.
    std::vector<int> delays;
    uint32_t seed = 12345;
    for (int i = 0; i < 1000; i++) {
        seed = seed * 1664525u + 1013904223u;
        delays.push_back(static_cast<int>(seed >> 16) % 150);
    }
    auto sendLater = [](SyncEditorPeer &peer, Bytes bytes, int delay, int64_t &sentAt) {
        return std::thread([&peer, bytes, delay, &sentAt] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            sentAt = wallMicroseconds();
            peer.send(bytes);
        });
    };

    using Clock = std::chrono::steady_clock;
    std::vector<int> engineMicroseconds;
    std::vector<int> referenceMicroseconds;
    bool engineFirst = true;
    bool lost = false;
    float value = 0.0f;
    size_t iteration = 0;
    for (auto _ : state) {
        const int delay = delays[iteration++ % delays.size()];
        value += 1.0f;
        const Bytes edit = SyncEditorPeer::setKey(0, 0, value, KEY_STEP);
        measureInTurns(
            engineFirst,
            [&] {
                int64_t sentAt = 0;
                std::thread sender = sendLater(editor, edit, delay, sentAt);
                const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
                while (shown != value && Clock::now() < limit) {
                    player->processFrame();
                }
                sender.join();
                // The frame that showed the value is the last one swapped.
                if (shown != value || timeline.getPresentedFrames() != shownFrame + 1) {
                    lost = true;
                    return;
                }
                engineMicroseconds.push_back(static_cast<int>(timeline.getLastPresentedMicroseconds() - sentAt));
            },
            [&] {
                int64_t sentAt = 0;
                std::thread sender = sendLater(bare, edit, delay, sentAt);
                const auto frame = std::chrono::microseconds(16667);
                Clock::time_point tick = Clock::now();
                const Clock::time_point limit = tick + std::chrono::seconds(10);
                size_t got = 0;
                while (got < edit.size() && Clock::now() < limit) {
                    uint8_t buffer[64];
                    ssize_t received = recv(reference, buffer, sizeof(buffer), MSG_DONTWAIT);
                    got += received > 0 ? static_cast<size_t>(received) : 0;
                    if (got >= edit.size()) {
                        break;
                    }
                    tick += frame;
                    std::this_thread::sleep_until(tick);
                }
                sender.join();
                if (got < edit.size()) {
                    lost = true;
                    return;
                }
                player->forceRedraw();
                timeline.beginFrame();
                player->mainScreenDraw();
                timeline.framePresented(player->getTimer().getTimeInMilliseconds());
                referenceMicroseconds.push_back(static_cast<int>(timeline.getLastPresentedMicroseconds() - sentAt));
            });
    }
    close(reference);
    timeline.close();
    sync.exit();
    player->getTimer().pause(false);
    gui.tool = false;
    if (lost || engineMicroseconds.empty() || referenceMicroseconds.empty()) {
        state.SkipWithError("an edit was never shown");
        return;
    }
    reportMilliseconds(state, "engine", engineMicroseconds);
    reportMilliseconds(state, "reference_60hz", referenceMicroseconds);
}
BENCHMARK(BM_SyncPausedEditToShownMilliseconds)->Iterations(40)->UseRealTime();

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
