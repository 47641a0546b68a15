/*
 * Converts GUIDs between text and the GUID struct. ParseGuid accepts 36 characters with dashes at
 * 8, 13, 18 and 23, optionally wrapped in braces. FormatGuid writes the braced upper-case form.
 */
#include <cstdio>

#include "platform/com/com_types.h"

namespace orvane::platform::com {
namespace {

// Accumulates hex digits of either case and gives nullopt on any other character. An empty view
// yields 0, and callers pass at most 8 digits, so the value fits in 32 bits.
std::optional<uint32_t> parseHex(std::string_view digits) {
    uint32_t value = 0;
    for (const char c : digits) {
        uint32_t nibble = 0;
        if (c >= '0' && c <= '9') {
            nibble = uint32_t(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            nibble = uint32_t(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            nibble = uint32_t(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        value = value * 16 + nibble;
    }
    return value;
}

}  // namespace

std::optional<GUID> ParseGuid(std::string_view text) {
    // Braces are stripped only when both are present at length 38; a single brace leaves the
    // length wrong, so the check below fails.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    }
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
        text[23] != '-') {
        return std::nullopt;
    }
    const auto d1 = parseHex(text.substr(0, 8));
    const auto d2 = parseHex(text.substr(9, 4));
    const auto d3 = parseHex(text.substr(14, 4));
    if (!d1 || !d2 || !d3) {
        return std::nullopt;
    }
    GUID guid;
    guid.data1 = *d1;
    guid.data2 = uint16_t(*d2);
    guid.data3 = uint16_t(*d3);
    // The last eight bytes are two pairs before the dash at 23 and six pairs after it, e.g.
    // text[19..20], text[21..22], then text[24..35] two characters at a time.
    const std::string_view tail[8] = {text.substr(19, 2), text.substr(21, 2), text.substr(24, 2),
                                      text.substr(26, 2), text.substr(28, 2), text.substr(30, 2),
                                      text.substr(32, 2), text.substr(34, 2)};
    for (int i = 0; i < 8; ++i) {
        const auto byte = parseHex(tail[i]);
        if (!byte) {
            return std::nullopt;
        }
        guid.data4[i] = uint8_t(*byte);
    }
    return guid;
}

std::string FormatGuid(const GUID& g) {
    // Room for 38 characters plus the terminator.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1,
                  g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4],
                  g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

}  // namespace orvane::platform::com
