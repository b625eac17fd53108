// Error state shared by all cached resources.
#include "io/ManagedMemoryObject.h"

void ManagedMemoryObject::setError(bool error) {
    this->error = error;
    // Setting the flag leaves a message set earlier in place.
    if (!error) {
        setErrorMessage("");
    }
}

bool ManagedMemoryObject::isError() const {
    return error;
}

void ManagedMemoryObject::setErrorMessage(const std::string &message) {
    errorMessage = message;
}

// The reference stays valid until the next setErrorMessage or setError(false).
const std::string &ManagedMemoryObject::getErrorMessage() const {
    return errorMessage;
}
