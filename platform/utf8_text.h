#pragma once
// UTF-8 helpers for texts read from files the user or a skin author supplies.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::platform {

// The bytes as valid UTF-8: every ill-formed sequence (stray continuation bytes, overlong
// forms, surrogates, code points past U+10FFFF, cut-off sequences) becomes one U+FFFD for each
// maximal invalid part, the way common decoders do it.
std::string SanitizeUtf8(std::string_view bytes);

// The first max_chars code points of valid UTF-8 text; never cuts a character in half.
std::string_view TruncateUtf8(std::string_view text, std::size_t max_chars);

}  // namespace orvane::platform
