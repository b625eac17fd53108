// Registration and exact-name lookup of the compiled-in files.
#include "io/EmbeddedResourceManager.h"

#include "Logger.h"
#include "Settings.h"

EmbeddedResourceManager &EmbeddedResourceManager::getInstance() {
    static EmbeddedResourceManager instance;
    return instance;
}

EmbeddedResourceManager::EmbeddedResourceManager() {
    // The destructor logs at program end: the logger and the settings it reads are built
    // before this instance is complete, so they are destroyed after it.
    LoggerSettings::getInstance();
    GuiSettings::getInstance();
    getLoggerPrintState();
}

EmbeddedResourceManager::~EmbeddedResourceManager() {
    if (!resources.empty()) {
        LOG_DEBUG("Cleaning %d embedded resource(s)", static_cast<int>(resources.size()));
        resources.clear();
    }
}

EmbeddedResource *EmbeddedResourceManager::addResource(const std::string &name, const unsigned char *data,
                                                       uint64_t size) {
    auto found = resources.find(name);
    if (found != resources.end()) {
        LOG_WARNING("Embedded resource '%s' exists. Replacing.", name.c_str());
        resources.erase(found);
    }
    auto resource = std::make_unique<EmbeddedResource>(name, data, size);
    EmbeddedResource *result = resource.get();
    resources[name] = std::move(resource);
    return result;
}

EmbeddedResource *EmbeddedResourceManager::getResource(const std::string &name, bool logMissing) const {
    auto found = resources.find(name);
    if (found == resources.end()) {
        if (logMissing) {
            LOG_FATAL("Embedded resource not found: '%s'", name.c_str());
        }
        return nullptr;
    }
    return found->second.get();
}
