#pragma once
// Helpers for SIP texts in tests.

#include <initializer_list>
#include <string>
#include <string_view>

#include "sip/osip_message.h"

namespace orvane::sip::test {

// The lines joined, each ending with CR LF.
inline std::string CrLfLines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text.append(line).append("\r\n");
    }
    return text;
}

// The text parses with libosip2 and prints back to itself.
inline bool RoundTrips(const std::string& text) {
    OsipMessage message = ParseOsipMessage(text);
    if (!message) {
        return false;
    }
    const auto printed = PrintOsipMessage(message.get());
    return printed && *printed == text;
}

}  // namespace orvane::sip::test
