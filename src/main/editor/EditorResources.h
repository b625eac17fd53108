// Looks resources up for the editor without ever creating one: a viewer whose resource
// is gone finds nothing, where the managers' own lookup would make a new, empty one.
#pragma once

#include "io/MemoryManager.h"

#include <string>

template <typename T> T *findEditorResource(const std::string &key) {
    const auto &resources = MemoryManager<T>::getInstance().getResources();
    auto entry = resources.find(key);
    return entry == resources.end() ? nullptr : entry->second.get();
}
