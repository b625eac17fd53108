// Base of every resource that a resource manager caches: a name to be stored under and
// an error flag with its text. Files, framebuffers and shader programs derive from it.
#pragma once

#include <string>

class ManagedMemoryObject {
public:
    ManagedMemoryObject() = default;
    ManagedMemoryObject(const ManagedMemoryObject &) = default;
    ManagedMemoryObject &operator=(const ManagedMemoryObject &) = default;
    virtual ~ManagedMemoryObject() = default;

    // The key under which the resource manager stores this object.
    virtual const std::string &getName() const = 0;
    // Clearing the flag also clears the text; setting it keeps the text.
    virtual void setError(bool error);
    virtual bool isError() const;
    virtual void setErrorMessage(const std::string &message);
    virtual const std::string &getErrorMessage() const;

private:
    bool error = false;
    std::string errorMessage;
};
