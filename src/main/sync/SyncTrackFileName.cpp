// Track names and their file name parts; see SyncTrackFileName.h for the rule. A name
// keeps its own file name unless that name would also read back as another track: the
// few names that look like what the escape or the cut writes ("50%2F" or a name ending
// in "%%" and sixteen hexadecimal digits) are escaped themselves, so that no two names
// ever share a file.
#include "sync/SyncTrackFileName.h"

#include "util/Fnv1a.h"

#include <cstdint>
#include <cstring>

namespace {

// "sync_" + part + ".track" must fit one directory entry.
constexpr size_t FILE_NAME_MAX = 255;
constexpr size_t PART_MAX = FILE_NAME_MAX - std::char_traits<char>::length("sync_") -
                            std::char_traits<char>::length(".track");
constexpr char ESCAPE = '%';
constexpr char HEX[] = "0123456789ABCDEF";
constexpr size_t HASH_DIGITS = 16;
// The cut part of a long name ends in "%%" and the hash, which no escaped part holds.
constexpr size_t HASH_SUFFIX = 2 + HASH_DIGITS;

// A separator or control character: a save would leave the sync directory, or the
// file's name would be cut or hide its characters.
bool unsafe(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '/' || c == '\\';
}

bool escaped(unsigned char c) {
    return unsafe(c) || c == ESCAPE;
}

int hexDigit(char c) {
    const char *found = c ? std::strchr(HEX, c) : nullptr;
    return found ? static_cast<int>(found - HEX) : -1;
}

bool allHex(const std::string &text, size_t from) {
    for (size_t i = from; i < text.size(); i++) {
        if (hexDigit(text[i]) < 0) {
            return false;
        }
    }
    return true;
}

std::string escape(const std::string &name) {
    std::string part;
    part.reserve(name.size());
    for (char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (escaped(byte)) {
            part += ESCAPE;
            part += HEX[byte >> 4];
            part += HEX[byte & 0x0F];
        } else {
            part += c;
        }
    }
    return part;
}

// The name that `escape` turns into exactly this part, if any.
bool unescape(const std::string &part, std::string &name) {
    name.clear();
    for (size_t i = 0; i < part.size(); i++) {
        const unsigned char byte = static_cast<unsigned char>(part[i]);
        if (byte != ESCAPE) {
            if (escaped(byte)) {
                return false;
            }
            name += part[i];
            continue;
        }
        const int high = i + 2 < part.size() ? hexDigit(part[i + 1]) : -1;
        const int low = i + 2 < part.size() ? hexDigit(part[i + 2]) : -1;
        if (high < 0 || low < 0 || !escaped(static_cast<unsigned char>(high << 4 | low))) {
            return false;
        }
        name += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return true;
}

bool looksCut(const std::string &part) {
    return part.size() >= HASH_SUFFIX && part.compare(part.size() - HASH_SUFFIX, 2, "%%") == 0 &&
           allHex(part, part.size() - HASH_DIGITS);
}

// Whether the name is its own file name part.
bool plain(const std::string &name) {
    if (name.size() > PART_MAX || looksCut(name)) {
        return false;
    }
    for (char c : name) {
        if (unsafe(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    // A name that reads back as an escaped name is no plain one. The unescaped name is
    // shorter, so this ends.
    std::string unescaped;
    return name.find(ESCAPE) == std::string::npos || !unescape(name, unescaped) || plain(unescaped);
}

std::string cut(const std::string &name, const std::string &part) {
    size_t kept = PART_MAX - HASH_SUFFIX;
    // Not inside an escape, which would make the start of the name harder to read.
    for (size_t back = 1; back <= 2 && kept >= back; back++) {
        if (part[kept - back] == ESCAPE) {
            kept -= back;
            break;
        }
    }
    std::string result = part.substr(0, kept) + "%%";
    const uint64_t hash = fnv1a64(name.data(), name.size());
    for (int shift = 60; shift >= 0; shift -= 4) {
        result += HEX[(hash >> shift) & 0x0F];
    }
    return result;
}

}  // namespace

std::string sync_track_file_part(const std::string &name) {
    if (plain(name)) {
        return name;
    }
    const std::string part = escape(name);
    return part.size() <= PART_MAX ? part : cut(name, part);
}

bool sync_track_name_of_file_part(const std::string &part, std::string &name) {
    if (looksCut(part)) {
        return false;
    }
    std::string unescaped;
    if (part.find(ESCAPE) != std::string::npos && unescape(part, unescaped) && !plain(unescaped)) {
        name = unescaped;
        return true;
    }
    if (!plain(part)) {
        return false;
    }
    name = part;
    return true;
}
