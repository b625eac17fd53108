// UTF-8 decoding into Duktape's internal string form (CESU-8 for characters beyond the
// Basic Multilingual Plane, like the language's own UTF-16 strings).
#include "script/ScriptText.h"

#include <cstdint>

namespace {

const char REPLACEMENT[] = "\xEF\xBF\xBD";

bool isContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return byte >= low && byte <= high;
}

// Encodes one code point of at most U+FFFF (surrogate halves included) in three bytes
// or fewer.
void appendUnit(std::string &out, uint32_t unit) {
    if (unit < 0x80) {
        out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
}

// Bytes that pass unchanged: plain ASCII (NUL included), the common case.
bool isAscii(const char *bytes, size_t length) {
    for (size_t i = 0; i < length; i++) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string toScriptText(const char *bytes, size_t length, size_t *replaced) {
    if (replaced) {
        *replaced = 0;
    }
    if (length == 0) {
        return std::string();
    }
    if (isAscii(bytes, length)) {
        return std::string(bytes, length);
    }
    const auto *in = reinterpret_cast<const unsigned char *>(bytes);
    std::string out;
    out.reserve(length + length / 2);
    size_t replacements = 0;
    size_t i = 0;
    while (i < length) {
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            i++;
            continue;
        }
        // The sequence's length and the range its second byte must lie in, which also
        // rules out overlong forms, surrogates and values beyond U+10FFFF.
        size_t need = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        uint32_t value = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            value = lead & 0x0F;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            value = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            out += REPLACEMENT;
            replacements++;
            i++;
            continue;
        }
        size_t taken = 1;
        bool complete = true;
        for (size_t k = 0; k < need; k++) {
            if (i + taken >= length ||
                !isContinuation(in[i + taken], k == 0 ? low : 0x80, k == 0 ? high : 0xBF)) {
                complete = false;
                break;
            }
            value = (value << 6) | (in[i + taken] & 0x3F);
            taken++;
        }
        i += taken;
        if (!complete) {
            // The well-formed start of a sequence that breaks off is one replacement; the
            // byte that broke it is read afresh.
            out += REPLACEMENT;
            replacements++;
            continue;
        }
        if (value > 0xFFFF) {
            value -= 0x10000;
            appendUnit(out, 0xD800 + (value >> 10));
            appendUnit(out, 0xDC00 + (value & 0x3FF));
        } else {
            appendUnit(out, value);
        }
    }
    if (replaced) {
        *replaced = replacements;
    }
    return out;
}

void pushScriptText(duk_context *ctx, const char *bytes, size_t length, size_t *replaced) {
    if (isAscii(bytes, length)) {
        if (replaced) {
            *replaced = 0;
        }
        duk_push_lstring(ctx, bytes, length);
        return;
    }
    const std::string text = toScriptText(bytes, length, replaced);
    duk_push_lstring(ctx, text.data(), text.size());
}
