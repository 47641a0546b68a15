/*
 * Repairs and trims UTF-8 text. SanitizeUtf8 walks the bytes with SequenceLength, copying each
 * well-formed sequence and putting the three bytes of U+FFFD in place of each maximal invalid
 * prefix. TruncateUtf8 counts code points by their lead bytes.
 */
#include "platform/utf8_text.h"

namespace orvane::platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed sequence at the start of bytes, or the length of its maximal
// invalid prefix negated (at least -1).
int SequenceLength(std::string_view bytes) {
    // bytes must not be empty; SanitizeUtf8 calls this only while bytes remain.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0;  // overlong
        } else if (lead == 0xED) {
            high = 0x9F;  // surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;  // overlong
        } else if (lead == 0xF4) {
            high = 0x8F;  // past U+10FFFF
        }
    } else {
        // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF never start a sequence.
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= bytes.size()) {
            // A sequence cut off by the end: E2 82 as the last two bytes gives -2, one U+FFFD for
            // both.
            return -i;
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Only the second byte has a narrowed range; E0 80 fails here at i == 1 and returns -1,
        // and the 80 then gets its own U+FFFD.
        const bool in_range = i == 1 ? (byte >= low && byte <= high) : IsContinuation(byte);
        if (!in_range) {
            return -i;
        }
    }
    return length;
}

}  // namespace

std::string SanitizeUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const int length = SequenceLength(bytes);
        if (length > 0) {
            text.append(bytes.substr(0, static_cast<std::size_t>(length)));
            bytes.remove_prefix(static_cast<std::size_t>(length));
        } else {
            text.append(kReplacement);
            bytes.remove_prefix(static_cast<std::size_t>(-length));
        }
    }
    return text;
}

std::string_view TruncateUtf8(std::string_view text, std::size_t max_chars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(text[i]))) {
            continue;
        }
        // Cuts before the lead byte of character max_chars + 1: "héllo" with 2 returns "hé" (three
        // bytes), and 0 returns an empty view.
        if (chars == max_chars) {
            return text.substr(0, i);
        }
        ++chars;
    }
    return text;
}

}  // namespace orvane::platform
