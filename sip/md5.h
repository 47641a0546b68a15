#pragma once
// MD5 (RFC 1321) of a text, as 32 lower-case hexadecimal characters: digest authentication
// and Call-IDs.

#include <string>
#include <string_view>

namespace orvane::sip {

class CMD5 final {
  public:
    static std::string Digest(std::string_view text);
};

}  // namespace orvane::sip
