// Forwards the import library's log into the engine log: its warnings and errors at
// INFO, everything else at DEBUG.
#pragma once

struct AssimpLibrary;

class AssimpCustomLogStream {
public:
    static void logPrint(const char *message);
    // The import library's log, sent here afresh: warnings and errors only, every
    // severity when the engine logs at TRACE. Replaces what was installed before.
    static void install(const AssimpLibrary &library);
};
