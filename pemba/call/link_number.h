#pragma once
// The phone number in a command-line argument: a plain number, or a tel: or callto: link as a
// browser hands it to the link handler ("tel:+1-800-555-0100", "callto://18005550100").

#include <optional>
#include <string>
#include <string_view>

namespace orvane::pemba {

// Percent escapes are decoded, URI parameters (after ';' or '?') and visual separators
// (space - . ( )) dropped. Nothing when no number is left or a percent escape is malformed.
std::optional<std::string> NumberFromLink(std::string_view argument);

}  // namespace orvane::pemba
