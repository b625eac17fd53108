// The import library's log, bridged.
#include "graphics/model/AssimpCustomLogStream.h"

#include "Logger.h"
#include "Settings.h"

#include <assimp/DefaultLogger.hpp>

#include <cstring>
#include <string>

void AssimpCustomLogStream::write(const char *message) { logPrint(message); }

void AssimpCustomLogStream::logPrint(const char *message) {
    if (!message) {
        return;
    }
    // Its lines end with a line break of their own.
    std::string text(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    const bool problem = std::strncmp(message, "Warn", 4) == 0 || std::strncmp(message, "Error", 5) == 0;
    const LogLevel level = problem ? LOG_LEVEL_INFO : LOG_LEVEL_DEBUG;
    logger(__FILE__, "logPrint", __LINE__, level, "%s", text.c_str());
}

void AssimpCustomLogStream::install() {
    using Assimp::Logger;
    // Verbose output is only asked for when it is forwarded: producing it costs the
    // importer time on every mesh.
    const bool everything = LoggerSettings::getInstance().logLevel == LOG_LEVEL_TRACE;
    Assimp::DefaultLogger::create("", everything ? Logger::VERBOSE : Logger::NORMAL, 0);
    unsigned int severity = Logger::Warn | Logger::Err;
    if (everything) {
        severity |= Logger::Debugging | Logger::Info;
    }
    Assimp::DefaultLogger::get()->attachStream(new AssimpCustomLogStream(), severity);
}
