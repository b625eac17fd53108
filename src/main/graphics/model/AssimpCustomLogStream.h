// Forwards the import library's log into the engine log: its warnings and errors at
// INFO, everything else at DEBUG.
#pragma once

#include <assimp/LogStream.hpp>

class AssimpCustomLogStream : public Assimp::LogStream {
public:
    void write(const char *message) override;
    static void logPrint(const char *message);
    // A new default logger of the import library with this stream attached: warnings
    // and errors only, every severity when the engine logs at TRACE. Replaces the
    // previous one.
    static void install();
};
