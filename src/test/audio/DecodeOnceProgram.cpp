// Decodes one Ogg Vorbis file once, as a demo decodes its song at start-up, in a process
// of its own, and prints the milliseconds from reading the file to the end of the decode
// (the process's start-up apart), then the bytes decoded. The audio benchmark runs it
// beside oggdec. Usage: engine_decode_once <file> [threads, 0 = one per processor]
#include "Logger.h"
#include "Settings.h"
#include "audio/AudioFileOgg.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file> [threads]\n", argv[0]);
        return 2;
    }
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_ERROR;
    if (argc > 2) {
        AudioFileOgg::setDecodeThreads(static_cast<unsigned>(std::atoi(argv[2])));
    }
    const auto start = std::chrono::steady_clock::now();
    AudioFile *file = MemoryManager<AudioFile>::getInstance().getResource(argv[1], false);
    if (!file || !file->load(false)) {
        return 1;
    }
    const double milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f %d\n", milliseconds, file->getDecodedSize());
    return 0;
}
