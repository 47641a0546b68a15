#pragma once
// Base64 as the openssl program writes it with -a: 64 characters a line, each line ending with
// a line feed.

#include <optional>
#include <string>
#include <string_view>

namespace orvane::services {

std::string EncodeBase64Lines(std::string_view bytes);

// The bytes of Base64 text; blanks, tabs, CR and LF are skipped anywhere. Nothing when another
// character appears, the length is not a multiple of four, or the padding is misplaced.
std::optional<std::string> DecodeBase64Lines(std::string_view text);

}  // namespace orvane::services
