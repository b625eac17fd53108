// The import library's log, bridged.
#include "graphics/model/AssimpCustomLogStream.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/model/AssimpLibrary.h"

#include <cstring>
#include <string>

namespace {

bool isProblem(const char *message) {
    return std::strncmp(message, "Warn", 4) == 0 || std::strncmp(message, "Error", 5) == 0;
}

// The library's C log gives every severity it produces; below TRACE only its problems
// are forwarded.
void forward(const char *message, char * /*user*/) {
    if (message && (LoggerSettings::getInstance().logLevel == LOG_LEVEL_TRACE || isProblem(message))) {
        AssimpCustomLogStream::logPrint(message);
    }
}

}  // namespace

void AssimpCustomLogStream::logPrint(const char *message) {
    if (!message) {
        return;
    }
    // Its lines end with a line break of their own.
    std::string text(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    const LogLevel level = isProblem(message) ? LOG_LEVEL_INFO : LOG_LEVEL_DEBUG;
    logger(__FILE__, "logPrint", __LINE__, level, "%s", text.c_str());
}

void AssimpCustomLogStream::install(const AssimpLibrary &library) {
    // Verbose output is only asked for when it is forwarded: producing it costs the
    // importer time on every mesh.
    const bool everything = LoggerSettings::getInstance().logLevel == LOG_LEVEL_TRACE;
    library.detachAllLogStreams();
    library.enableVerboseLogging(everything ? AI_TRUE : AI_FALSE);
    const aiLogStream stream = {forward, nullptr};
    library.attachLogStream(&stream);
}
