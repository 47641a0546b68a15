#pragma once
// Content requests travel enciphered: the envelope is enciphered under the content key from
// the login and its Base64 lines, joined, are the POST body.

#include <optional>
#include <string>

namespace orvane::services {

// The POST body for the envelope, or nothing when enciphering failed.
std::optional<std::string> EncipherContentEnvelope(const std::string& envelope,
                                                   const std::string& content_key);

}  // namespace orvane::services
