#include "graphics/PngOneColour.h"

#include "util/Fnv1a.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const uint8_t SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The decoder's own limits: a picture it refuses is left to it to refuse.
const uint32_t MAX_DIMENSION = 1u << 24;
const uint32_t MAX_BYTES = 1u << 30;

// Colour types of 8-bit pictures read here, with their bytes per pixel.
struct ColourType {
    uint8_t type;
    int channels;
};
const ColourType COLOUR_TYPES[] = {{0, 1}, {2, 3}, {4, 2}, {6, 4}};

uint32_t readBigEndian(const uint8_t *bytes) {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

uint8_t paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return static_cast<uint8_t>(left);
    }
    return static_cast<uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// Undoes a row's filter in place against the row above (zeros above the first row).
bool unfilter(uint8_t filter, uint8_t *row, const uint8_t *above, size_t length, size_t pixelBytes) {
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (size_t i = pixelBytes; i < length; i++) {
            row[i] = static_cast<uint8_t>(row[i] + row[i - pixelBytes]);
        }
        return true;
    case 2:
        for (size_t i = 0; i < length; i++) {
            row[i] = static_cast<uint8_t>(row[i] + above[i]);
        }
        return true;
    case 3:
        for (size_t i = 0; i < length; i++) {
            const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
            row[i] = static_cast<uint8_t>(row[i] + ((left + above[i]) >> 1));
        }
        return true;
    case 4:
        for (size_t i = 0; i < length; i++) {
            const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
            const int upLeft = i >= pixelBytes ? above[i - pixelBytes] : 0;
            row[i] = static_cast<uint8_t>(row[i] + paeth(left, above[i], upLeft));
        }
        return true;
    default:
        return false;
    }
}

// The inflated rows, checked one at a time against the first pixel.
class RowChecker {
public:
    RowChecker(uint32_t width, uint32_t height, int channels)
        : height(height), pixelBytes(static_cast<size_t>(channels)), lineBytes(size_t(width) * pixelBytes),
          row(lineBytes + 1), above(lineBytes, 0), reference(lineBytes) {
        stream.zalloc = Z_NULL;
        stream.zfree = Z_NULL;
        stream.opaque = Z_NULL;
        started = inflateInit(&stream) == Z_OK;
    }
    ~RowChecker() {
        if (started) {
            inflateEnd(&stream);
        }
    }
    RowChecker(const RowChecker &) = delete;
    RowChecker &operator=(const RowChecker &) = delete;

    // False once the picture is known not to be of one colour, or not to be readable.
    bool feed(const uint8_t *data, size_t size) {
        if (!started || ended || failed) {
            return !failed;
        }
        stream.next_in = const_cast<Bytef *>(data);
        stream.avail_in = static_cast<uInt>(size);
        for (;;) {
            uint8_t spare[64];
            const bool rowsDone = rows == height;
            // Bytes past the last row make a damaged picture.
            stream.next_out = rowsDone ? spare : row.data() + filled;
            stream.avail_out = rowsDone ? sizeof(spare) : static_cast<uInt>(row.size() - filled);
            const uInt room = stream.avail_out;
            const int result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                return fail();
            }
            const size_t produced = room - stream.avail_out;
            if (rowsDone && produced > 0) {
                return fail();
            }
            if (!rowsDone) {
                filled += produced;
                if (filled == row.size() && !checkRow()) {
                    return fail();
                }
            }
            if (result == Z_STREAM_END) {
                ended = true;
                return true;
            }
            if (result == Z_BUF_ERROR || (stream.avail_in == 0 && stream.avail_out != 0)) {
                return true;
            }
        }
    }
    bool isComplete() const { return started && !failed && ended && rows == height; }
    const uint8_t *firstPixel() const { return reference.data(); }

private:
    bool fail() {
        failed = true;
        return false;
    }
    bool checkRow() {
        uint8_t *line = row.data() + 1;
        if (!unfilter(row[0], line, above.data(), lineBytes, pixelBytes)) {
            return false;
        }
        if (rows == 0) {
            for (size_t i = 0; i < lineBytes; i += pixelBytes) {
                std::memcpy(reference.data() + i, line, pixelBytes);
            }
        }
        if (std::memcmp(line, reference.data(), lineBytes) != 0) {
            return false;
        }
        std::memcpy(above.data(), line, lineBytes);
        filled = 0;
        rows++;
        return true;
    }

    z_stream stream{};
    bool started = false;
    bool ended = false;
    bool failed = false;
    uint32_t height;
    uint32_t rows = 0;
    size_t pixelBytes;
    size_t lineBytes;
    // The filter byte, then the line.
    std::vector<uint8_t> row;
    size_t filled = 0;
    std::vector<uint8_t> above;
    // A line of the first pixel.
    std::vector<uint8_t> reference;
};

std::array<uint8_t, 4> toRgba(const uint8_t *pixel, int channels) {
    switch (channels) {
    case 1:
        return {pixel[0], pixel[0], pixel[0], 255};
    case 2:
        return {pixel[0], pixel[0], pixel[0], pixel[1]};
    case 3:
        return {pixel[0], pixel[1], pixel[2], 255};
    default:
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
}

bool isCritical(const uint8_t *type) { return (type[0] & 0x20) == 0; }

// The compiled-in pictures of one colour, by the size and the 64-bit FNV-1a hash of
// their bytes. The default texture is made on every start, and inflating its 1920 x 1080
// pixels was the longest step of that (~20 ms); a test scans every compiled-in picture
// and holds this table to what the scan finds.
struct KnownPicture {
    size_t size;
    uint64_t hash;
    PngOneColour picture;
};
const KnownPicture KNOWN_PICTURES[] = {
    // "_embedded/defaultWhite.png"
    {5592, 0x34d79e112eb9ce56, {1920, 1080, {255, 255, 255, 255}}},
};

}  // namespace

std::optional<PngOneColour> scanOneColourPng(const uint8_t *data, size_t size) {
    const size_t chunkFrame = 12;  // length, type, CRC
    if (!data || size < sizeof(SIGNATURE) + chunkFrame + 13 || std::memcmp(data, SIGNATURE, sizeof(SIGNATURE)) != 0) {
        return std::nullopt;
    }
    const uint8_t *header = data + sizeof(SIGNATURE);
    if (readBigEndian(header) != 13 || std::memcmp(header + 4, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    const uint8_t *fields = header + 8;
    const uint32_t width = readBigEndian(fields);
    const uint32_t height = readBigEndian(fields + 4);
    const uint8_t depth = fields[8];
    const uint8_t colourType = fields[9];
    // Compression, filter method and interlacing: only the one of each that is not
    // interlaced.
    if (fields[10] != 0 || fields[11] != 0 || fields[12] != 0 || depth != 8) {
        return std::nullopt;
    }
    int channels = 0;
    for (const ColourType &known : COLOUR_TYPES) {
        if (known.type == colourType) {
            channels = known.channels;
        }
    }
    if (channels == 0 || width == 0 || height == 0 || width > MAX_DIMENSION || height > MAX_DIMENSION ||
        MAX_BYTES / width / 4 < height) {
        return std::nullopt;
    }

    RowChecker checker(width, height, channels);
    bool endSeen = false;
    size_t offset = sizeof(SIGNATURE) + chunkFrame + 13;
    while (!endSeen) {
        if (size - offset < chunkFrame) {
            return std::nullopt;
        }
        const uint32_t length = readBigEndian(data + offset);
        const uint8_t *type = data + offset + 4;
        if (length > size - offset - chunkFrame) {
            return std::nullopt;
        }
        const uint8_t *content = type + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (!checker.feed(content, length)) {
                return std::nullopt;
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            endSeen = true;
        } else if (std::memcmp(type, "tRNS", 4) == 0 || isCritical(type)) {
            // A transparent colour, a palette or a chunk this does not know: the decoder's.
            return std::nullopt;
        }
        offset += chunkFrame + length;
    }
    if (!checker.isComplete()) {
        return std::nullopt;
    }
    PngOneColour found;
    found.width = static_cast<int>(width);
    found.height = static_cast<int>(height);
    found.rgba = toRgba(checker.firstPixel(), channels);
    return found;
}

std::optional<PngOneColour> findKnownOneColourPng(const uint8_t *data, size_t size) {
    if (!data) {
        return std::nullopt;
    }
    for (const KnownPicture &known : KNOWN_PICTURES) {
        if (known.size == size && known.hash == fnv1a64(data, size)) {
            return known.picture;
        }
    }
    return std::nullopt;
}
