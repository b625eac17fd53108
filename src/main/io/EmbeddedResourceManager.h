// The table of compiled-in files, filled once at start-up by the generated
// addEmbeddedResources(). File falls back to it when a name matches no real file.
#pragma once

#include "io/EmbeddedResource.h"

#include <map>
#include <memory>
#include <string>

class EmbeddedResourceManager {
public:
    static EmbeddedResourceManager &getInstance();

    EmbeddedResourceManager();
    ~EmbeddedResourceManager();
    EmbeddedResourceManager(const EmbeddedResourceManager &) = delete;
    EmbeddedResourceManager &operator=(const EmbeddedResourceManager &) = delete;

    // Stores a resource under its name; an existing one of that name is replaced.
    EmbeddedResource *addResource(const std::string &name, const unsigned char *data, uint64_t size);
    // Exact, case-sensitive match. A miss is FATAL when logMissing is set.
    EmbeddedResource *getResource(const std::string &name, bool logMissing) const;
    const std::map<std::string, std::unique_ptr<EmbeddedResource>> &getResources() const { return resources; }

private:
    std::map<std::string, std::unique_ptr<EmbeddedResource>> resources;
};

// Generated at build time from the resource directory: registers every compiled-in
// file in its fixed order.
void addEmbeddedResources(EmbeddedResourceManager &manager);
