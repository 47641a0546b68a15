#pragma once
// UTF-8 <-> UTF-16LE conversion for the byte forms the registry stores. Invalid input never
// fails: a malformed UTF-8 sequence or a lone surrogate becomes U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

// UTF-16LE bytes, with or without a terminating NUL code unit.
std::vector<uint8_t> utf16LeBytes(std::u16string_view text, bool with_terminator);
// Decodes UTF-16LE bytes up to the first NUL code unit (an odd last byte is ignored).
std::u16string fromUtf16LeBytes(const std::vector<uint8_t>& bytes);

}  // namespace orvane::platform
