/*
 * Splits and reads the fields of skin entry values. SkinFieldSplitter holds the unread rest of a
 * value, first cut to kSkinValueMaxChars by TruncateUtf8, and each Next hands back the text before
 * the next comma. ParseSkinInt, ParseSkinColor and TakeSkinRect read the fields it hands out, and
 * TakeSkinRect takes four of them in turn.
 */
#include "skin/skin_fields.h"

#include <climits>
#include <cstdint>

#include "platform/utf8_text.h"

namespace orvane::skin {

using platform::SanitizeUtf8;
using platform::TruncateUtf8;
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Saturates instead of wrapping. For example, left INT_MAX - 5 plus width 10 gives right INT_MAX.
int ClampToInt(std::int64_t value) {
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

}  // namespace

SkinFieldSplitter::SkinFieldSplitter(std::string_view value)
    : rest_(TruncateUtf8(value, kSkinValueMaxChars)) {}

std::string SkinFieldSplitter::Next() {
    const std::size_t comma = rest_.find(',');
    // With no comma left, rest_ is returned but not consumed, so "a,b" yields "a", then "b", "b",
    // "b" for any further calls.
    if (comma == std::string::npos) {
        return rest_;
    }
    std::string field = rest_.substr(0, comma);
    // Only the text after the comma is trimmed. The first field is never trimmed at the front, and
    // any field keeps blanks that stand before its comma.
    rest_ = std::string(TrimBlanks(std::string_view(rest_).substr(comma + 1)));
    return field;
}

int ParseSkinInt(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && (IsBlank(field[i]) || field[i] == '\n' || field[i] == '\r' ||
                                field[i] == '\v' || field[i] == '\f')) {
        ++i;
    }
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
        // Stopping just past INT_MAX + 1 keeps the int64 from overflowing on long digit runs,
        // while "-2147483648" still reaches INT_MIN exactly. "99999999999" stops early and clamps
        // to INT_MAX.
        if (value > static_cast<std::int64_t>(INT_MAX) + 1) {
            break;
        }
    }
    return ClampToInt(negative ? -value : value);
}

SkinRect TakeSkinRect(SkinFieldSplitter& fields) {
    SkinRect r;
    r.left = ParseSkinInt(fields.Next());
    r.top = ParseSkinInt(fields.Next());
    const int w = ParseSkinInt(fields.Next());
    const int h = ParseSkinInt(fields.Next());
    // The sum is done in 64 bits and clamped, so a large x + w cannot wrap to a negative right
    // edge.
    r.right = ClampToInt(static_cast<std::int64_t>(r.left) + w);
    r.bottom = ClampToInt(static_cast<std::int64_t>(r.top) + h);
    return r;
}

SkinColor ParseSkinColor(std::string_view field) {
    // A negative number converts modulo 2^32, so "-1" becomes 0xFFFFFFFF.
    return static_cast<SkinColor>(ParseSkinInt(field));
}

bool SkinFlagIs(std::string_view field, char flag) {
    return !field.empty() && field[0] == flag;
}

}  // namespace orvane::skin
