#pragma once
// Numbers in the service's texts, read and written the same in every locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::services {

// The leading decimal integer after white space, with an optional sign; 0 when there is none.
// Values beyond the 32-bit range are clamped.
int32_t TextToInt(std::string_view text);

// The leading decimal number after white space ("1.25", "-3", ".5", "2e3"); 0 when none.
double TextToDouble(std::string_view text);

// The number with a fixed count of decimals and a "." as decimal point ("%.2f").
std::string FixedText(double value, int decimals);

// The text without its leading white space.
std::string_view TrimLeft(std::string_view text);

}  // namespace orvane::services
