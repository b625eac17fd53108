// One cache per resource type: resources keyed by name, created through the type's
// factory on first request (never loaded here: the caller loads), released by clear().
// Each resource type declares its manager's name and factory by specialising
// MemoryManagerTraits next to its implementation class.
#pragma once

#include "Logger.h"
#include "Settings.h"
#include "io/File.h"
#include "io/ResourceReleaseCheck.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

// Specialised per resource type T:
//   template <> struct MemoryManagerTraits<T> {
//       static constexpr const char *name = "T";
//       static T *newInstance(const std::string &name);
//   };
template <typename T> struct MemoryManagerTraits;

template <typename T> class MemoryManager {
public:
    using Factory = std::function<T *(const std::string &)>;
    using Resources = std::map<std::string, std::unique_ptr<T>>;
    static constexpr bool isFileType = std::is_base_of_v<File, T>;

    static MemoryManager &getInstance() {
        static MemoryManager instance(MemoryManagerTraits<T>::name, &MemoryManagerTraits<T>::newInstance);
        return instance;
    }

    MemoryManager(const std::string &name, Factory factory) : name(name), factory(std::move(factory)) {
        // The destructor logs at program end: the logger and the settings it reads are
        // built before this instance is complete, so they are destroyed after it.
        LoggerSettings::getInstance();
        GuiSettings::getInstance();
        getLoggerPrintState();
    }
    ~MemoryManager() { clear(); }
    MemoryManager(const MemoryManager &) = delete;
    MemoryManager &operator=(const MemoryManager &) = delete;

    // File types must exist on disk or compiled in; the other types are created on demand.
    T *getResource(const std::string &resourceName, bool logErrors) {
        if constexpr (isFileType) {
            return getFileResource(resourceName, logErrors);
        } else {
            return getGenericResource(resourceName, logErrors);
        }
    }

    T *getGenericResource(const std::string &resourceName, bool logErrors) {
        bool created = false;
        return findOrCreate(resourceName, logErrors, created);
    }

    // Like getGenericResource, but a newly created file that does not exist is dropped
    // again. A cached one is kept even when its file is missing at this moment: editors
    // that save by delete-and-rename and version-control checkouts make files vanish
    // briefly, and deleting a resource that others point to would leave them dangling.
    T *getFileResource(const std::string &resourceName, bool logErrors) {
        static_assert(isFileType, "only file resources can be checked for existence");
        bool created = false;
        T *resource = findOrCreate(resourceName, logErrors, created);
        if (resource == nullptr) {
            if (logErrors) {
                LOG_FATAL("Resource not found: '%s'", resourceName.c_str());
            }
            return nullptr;
        }
        if (created && !resource->exists()) {
            resources.erase(resource->getName());
            if (logErrors) {
                LOG_FATAL("Resource does not exist: '%s'%s", resourceName.c_str(), getProjectPathProblem().c_str());
            }
            return nullptr;
        }
        return resource;
    }

    bool removeResource(const std::string &resourceName) {
        auto entry = lookup(resourceName);
        if (entry == resources.end()) {
            return false;
        }
        if (!entry->second) {
            LOG_WARNING("Expected non-NULL pointer when removing resource. manager:'%s', resource:'%s'", name.c_str(),
                        resourceName.c_str());
        }
        resources.erase(entry);
        return true;
    }

    const Resources &getResources() const { return resources; }

    // A release that leaves a graphics error behind is reported once the whole manager
    // is released; the clear still completes.
    void clear() {
        if (resources.empty()) {
            return;
        }
        const int count = static_cast<int>(resources.size());
        LOG_DEBUG("Cleaning %d %s resource(s)", count, name.c_str());
        for (auto &entry : resources) {
            if (!entry.second) {
                LOG_WARNING("Expected non-NULL pointer when removing resource. manager:'%s', resource:'%s'",
                            name.c_str(), entry.first.c_str());
            }
            entry.second.reset();
        }
        if (resourceReleaseLeftErrors()) {
            LOG_ERROR("Could not cleanly clean %d %s resource(s).", count, name.c_str());
        }
        resources.clear();
    }

    const std::string &getName() const { return name; }

private:
    // The name under the project path first, then the name itself.
    typename Resources::iterator lookup(const std::string &resourceName) {
        auto entry = resources.find(getProjectPath() + resourceName);
        if (entry == resources.end()) {
            entry = resources.find(resourceName);
        }
        return entry;
    }

    T *findOrCreate(const std::string &resourceName, bool logErrors, bool &created) {
        auto entry = lookup(resourceName);
        if (entry != resources.end()) {
            if (entry->second) {
                return entry->second.get();
            }
            LOG_WARNING("Memory manager has NULL generic resource: '%s'. Attempting to override.",
                        resourceName.c_str());
        }
        if (!factory) {
            LOG_FATAL("newInstance not defined in the MemoryManager. name:'%s'", name.c_str());
            return nullptr;
        }
        std::unique_ptr<T> resource(factory(resourceName));
        if (!resource) {
            if constexpr (!isFileType) {
                if (logErrors) {
                    LOG_FATAL("Resource not found: '%s'", resourceName.c_str());
                }
            }
            return nullptr;
        }
        T *result = resource.get();
        // The key is the resource's own name: for a file its resolved path.
        resources[result->getName()] = std::move(resource);
        created = true;
        return result;
    }

    Resources resources;
    std::string name;
    Factory factory;
};
