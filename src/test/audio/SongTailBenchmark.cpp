// A two-second song followed by a tail of capture patterns that start no page, beside the
// same song alone: each read and decoded once in a fresh process (engine_decode_once, one
// thread), the two in turns. Two tails:
// - dense: 4 MB of "OggS" and three 0xFF bytes, repeated: no page has that version;
// - false pages: 2 MB of "OggS", 0, 0 and three 0xFF bytes, repeated: each passes the
//   version and flag tests and claims a page of about 32 KB, whose checksum is wrong.
// The tail's cost is reading it and one look at each capture pattern's header. Counters:
// the decode's own milliseconds and the process's CPU milliseconds (start-up included)
// with the tail and alone, extra_cpu_ms_* (CPU with the tail minus alone, per pair) and
// ratio_* (wall, with the tail over without).
#include "support/BuildPaths.h"
#include "support/SideBySide.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string &fixtureDirectory() {
    static ScratchDirectory directory;
    return directory.path();
}

const std::string &song() {
    static const std::string path = [] {
        const std::string file = fixtureDirectory() + "/song.ogg";
        const std::string command = "sox -n -r 44100 -c 2 '" + file + "' synth 2 sine 440";
        return std::system(command.c_str()) == 0 ? file : std::string();
    }();
    return path;
}

// The song followed by `unit` repeated up to `bytes`; empty when it could not be made.
std::string songWithTail(const std::string &name, const std::string &unit, size_t bytes) {
    if (song().empty()) {
        return std::string();
    }
    const std::string file = fixtureDirectory() + "/" + name;
    std::ifstream in(song(), std::ios::binary);
    std::ofstream out(file, std::ios::binary);
    out << in.rdbuf();
    std::string tail;
    while (tail.size() < bytes) {
        tail += unit;
    }
    out << tail;
    return in && out ? file : std::string();
}

const std::string &songWithDenseTail() {
    static const std::string path =
        songWithTail("song-dense-tail.ogg", std::string("OggS\xff\xff\xff", 7), size_t{4} << 20);
    return path;
}

const std::string &songWithFalsePages() {
    static const std::string path =
        songWithTail("song-false-pages.ogg", std::string("OggS\0\0\xff\xff\xff", 9), size_t{2} << 20);
    return path;
}

double childCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
           usage.ru_stime.tv_usec / 1e3;
}

struct Decode {
    double ms = -1.0;     // as engine_decode_once measures it: reading and decoding
    double cpuMs = -1.0;  // of the whole process
};

Decode decodeOnce(const std::string &path) {
    Decode decode;
    const double cpuBefore = childCpuMs();
    std::string output;
    if (runTimed({engineDecodeOnceBinary, path, "1"}, &output) < 0) {
        return decode;
    }
    decode.cpuMs = childCpuMs() - cpuBefore;
    decode.ms = std::atof(output.c_str());
    return decode;
}

void compareWithSongAlone(benchmark::State &state, const std::string &songWithTail) {
    if (song().empty() || songWithTail.empty()) {
        state.SkipWithError("no fixture (sox)");
        return;
    }
    std::vector<double> ratios;
    std::vector<double> tailMs;
    std::vector<double> aloneMs;
    std::vector<double> tailCpuMs;
    std::vector<double> aloneCpuMs;
    std::vector<double> extraCpuMs;
    bool tailFirst = false;
    for (auto _ : state) {
        Decode tail;
        Decode alone;
        measureInTurns(
            tailFirst, [&] { tail = decodeOnce(songWithTail); }, [&] { alone = decodeOnce(song()); });
        if (tail.ms < 0 || alone.ms <= 0) {
            state.SkipWithError("a decode failed");
            return;
        }
        state.SetIterationTime(tail.ms / 1000.0);
        tailMs.push_back(tail.ms);
        aloneMs.push_back(alone.ms);
        tailCpuMs.push_back(tail.cpuMs);
        aloneCpuMs.push_back(alone.cpuMs);
        extraCpuMs.push_back(tail.cpuMs - alone.cpuMs);
        ratios.push_back(tail.ms / alone.ms);
    }
    setRatioCounters(state, ratios);
    state.counters["tail_ms_median"] = spreadOf(tailMs).median;
    state.counters["alone_ms_median"] = spreadOf(aloneMs).median;
    state.counters["tail_cpu_ms_median"] = spreadOf(tailCpuMs).median;
    state.counters["tail_cpu_ms_max"] = spreadOf(tailCpuMs).max;
    state.counters["alone_cpu_ms_median"] = spreadOf(aloneCpuMs).median;
    state.counters["extra_cpu_ms_median"] = spreadOf(extraCpuMs).median;
    state.counters["extra_cpu_ms_max"] = spreadOf(extraCpuMs).max;
}

void BM_SongWithDenseTailVsSongAlone(benchmark::State &state) { compareWithSongAlone(state, songWithDenseTail()); }
BENCHMARK(BM_SongWithDenseTailVsSongAlone)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SongWithFalsePagesVsSongAlone(benchmark::State &state) { compareWithSongAlone(state, songWithFalsePages()); }
BENCHMARK(BM_SongWithFalsePagesVsSongAlone)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
