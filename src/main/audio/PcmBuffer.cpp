// Allocation of sample buffers: the heap for small ones, anonymous mappings with huge
// pages for large ones (growing in place where the kernel can).
#include "audio/PcmBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Below this a heap block is cheaper than a mapping of its own.
constexpr size_t MAPPED_FROM = 2u << 20;

// Huge pages cover aligned stretches of this size.
constexpr size_t HUGE_PAGE = 2u << 20;

// A mapping of `bytes` that starts on a huge-page boundary, so that huge pages can cover
// all of it.
void *mapBytes(size_t bytes) {
    const size_t mapped = bytes + HUGE_PAGE;
    void *memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return nullptr;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t aligned = (start + HUGE_PAGE - 1) & ~static_cast<uintptr_t>(HUGE_PAGE - 1);
    if (aligned > start) {
        munmap(memory, aligned - start);
    }
    const uintptr_t end = aligned + bytes;
    const uintptr_t mappedEnd = start + mapped;
    // Whole pages only: the tail left mapped belongs to the buffer's last page.
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t pageEnd = (end + page - 1) & ~(page - 1);
    if (mappedEnd > pageEnd) {
        munmap(reinterpret_cast<void *>(pageEnd), mappedEnd - pageEnd);
    }
    // Only advice: without transparent huge pages it changes nothing.
    madvise(reinterpret_cast<void *>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

}  // namespace

PcmBuffer::~PcmBuffer() { release(); }

void PcmBuffer::release() {
    if (!storage) {
        return;
    }
    if (mapped) {
        munmap(storage, capacity);
    } else {
        std::free(storage);
    }
    storage = nullptr;
    capacity = 0;
    length = 0;
    mapped = false;
}

bool PcmBuffer::reserve(size_t bytes) {
    if (bytes <= capacity) {
        return true;
    }
    if (bytes < MAPPED_FROM) {
        void *grown = std::realloc(storage, bytes);
        if (!grown) {
            return false;
        }
        storage = static_cast<char *>(grown);
        capacity = bytes;
        return true;
    }
    void *grown = nullptr;
    if (mapped) {
        grown = mremap(storage, capacity, bytes, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED) {
            return false;
        }
        madvise(grown, bytes, MADV_HUGEPAGE);
    } else {
        grown = mapBytes(bytes);
        if (!grown) {
            return false;
        }
        if (length > 0) {
            std::memcpy(grown, storage, length);
        }
        std::free(storage);
    }
    storage = static_cast<char *>(grown);
    capacity = bytes;
    mapped = true;
    return true;
}
