#pragma once
// Ownership and text round trips of libosip2 messages.

#include <osipparser2/osip_parser.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::sip {

struct OsipMessageDeleter {
    void operator()(osip_message_t* message) const { osip_message_free(message); }
};
using OsipMessage = std::unique_ptr<osip_message_t, OsipMessageDeleter>;

// A new, empty message; null when allocation fails.
OsipMessage NewOsipMessage();

// The parsed message, or null when the text is not a SIP message.
OsipMessage ParseOsipMessage(std::string_view text);

// The message printed by the library; nothing when it cannot be printed.
std::optional<std::string> PrintOsipMessage(osip_message_t* message);

// A copy of value in memory the library frees; null when allocation fails.
char* OsipCopy(std::string_view value);

// Replaces a library-owned string member by a copy of value.
void ReplaceOsipString(char** member, std::string_view value);

}  // namespace orvane::sip
