// A two-second song followed by 4 MB of "OggS" and three 0xFF bytes, repeated (a capture
// pattern every 7 bytes, none of them a page), beside the same song alone: each read and
// decoded once in a fresh process (engine_decode_once, one thread), the two in turns.
// The tail's cost is reading it and one look at each capture pattern's header. Counters:
// the decode's own milliseconds and the process's CPU milliseconds (start-up included)
// with the tail and alone, and ratio_* (wall, with the tail over without).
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

const std::string &songWithDenseTail() {
    static const std::string path = [] {
        const std::string file = fixtureDirectory() + "/song-dense-tail.ogg";
        std::ifstream in(song(), std::ios::binary);
        std::ofstream out(file, std::ios::binary);
        out << in.rdbuf();
        std::string tail;
        while (tail.size() < (size_t{4} << 20)) {
            tail += std::string("OggS\xff\xff\xff", 7);
        }
        out << tail;
        return in && out ? file : std::string();
    }();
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
    if (runTimed({ENGINE_DECODE_ONCE_BINARY, path, "1"}, &output) < 0) {
        return decode;
    }
    decode.cpuMs = childCpuMs() - cpuBefore;
    decode.ms = std::atof(output.c_str());
    return decode;
}

void BM_SongWithDenseTailVsSongAlone(benchmark::State &state) {
    if (song().empty() || songWithDenseTail().empty()) {
        state.SkipWithError("no fixture (sox)");
        return;
    }
    std::vector<double> ratios;
    std::vector<double> tailMs;
    std::vector<double> aloneMs;
    std::vector<double> tailCpuMs;
    std::vector<double> aloneCpuMs;
    bool tailFirst = false;
    for (auto _ : state) {
        Decode tail;
        Decode alone;
        measureInTurns(
            tailFirst, [&] { tail = decodeOnce(songWithDenseTail()); }, [&] { alone = decodeOnce(song()); });
        if (tail.ms < 0 || alone.ms <= 0) {
            state.SkipWithError("a decode failed");
            return;
        }
        state.SetIterationTime(tail.ms / 1000.0);
        tailMs.push_back(tail.ms);
        aloneMs.push_back(alone.ms);
        tailCpuMs.push_back(tail.cpuMs);
        aloneCpuMs.push_back(alone.cpuMs);
        ratios.push_back(tail.ms / alone.ms);
    }
    setRatioCounters(state, ratios);
    state.counters["tail_ms_median"] = spreadOf(tailMs).median;
    state.counters["alone_ms_median"] = spreadOf(aloneMs).median;
    state.counters["tail_cpu_ms_median"] = spreadOf(tailCpuMs).median;
    state.counters["tail_cpu_ms_max"] = spreadOf(tailCpuMs).max;
    state.counters["alone_cpu_ms_median"] = spreadOf(aloneCpuMs).median;
}
BENCHMARK(BM_SongWithDenseTailVsSongAlone)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
