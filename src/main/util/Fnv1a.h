// 64-bit FNV-1a: a small hash that is the same on every run and machine, for telling
// bytes apart where no adversary picks them (file names, compiled-in resources).
#pragma once

#include <cstddef>
#include <cstdint>

inline uint64_t fnv1a64(const void *data, size_t size) {
    const auto *bytes = static_cast<const unsigned char *>(data);
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; i++) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}
