// One file compiled into the program: its virtual "_embedded/" name and its bytes in
// constant data (followed by a NUL that the size does not count). Never owns the bytes.
#pragma once

#include <cstdint>
#include <string>

class EmbeddedResource {
public:
    EmbeddedResource(const std::string &name, const unsigned char *data, uint64_t size)
        : name(name), data(data), size(size) {}

    const std::string &getName() const { return name; }
    const unsigned char *getData() const { return data; }
    uint64_t getSize() const { return size; }

private:
    std::string name;
    const unsigned char *data;
    uint64_t size;
};
