/*
 * Converts between numbers and text the same way in every locale: integers by a digit loop,
 * doubles through std::from_chars and std::to_chars. Each returns 0 or "0" where no number can be
 * read or written.
 */
#include "services/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace orvane::services {

std::string_view TrimLeft(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n\v\f");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

int32_t TextToInt(std::string_view text) {
    text = TrimLeft(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
        // Stops once the magnitude passes INT32_MAX + 1, so the int64 never overflows; 2147483648
        // is still allowed so that "-2147483648" negates to INT32_MIN, while anything larger
        // clamps.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) {
            break;
        }
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

double TextToDouble(std::string_view text) {
    text = TrimLeft(text);
    // from_chars takes no leading '+', so it is stripped here; a second sign after it, as in
    // "+-5", reads as no number.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            return 0.0;
        }
    }
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Infinity, NaN and out-of-range texts such as "1e999" all read as 0.
    if (error != std::errc() || !std::isfinite(value)) {
        return 0.0;
    }
    (void)end;
    return value;
}

std::string FixedText(double value, int decimals) {
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        return "0";
    }
    return std::string(buffer, end);
}

}  // namespace orvane::services
