#pragma once
// The keys of the language table, in the order the table is filled.

#include <array>
#include <cstddef>
#include <string_view>

namespace orvane::skin {

// Every key a language file can supply; a key outside this set always has the empty text.
// The last two, "HOME_PHONE_EMPTY" (the phone book's dial check) and "IDS_VPN_PORT_ZERO" (the
// settings' tunnel port check), are shown by those windows as well and so belong here too.
inline constexpr std::size_t kLanguageKeyCount = 267;
extern const std::array<std::string_view, kLanguageKeyCount> kLanguageKeys;

// The key's position in kLanguageKeys, or kLanguageKeyCount when it is not a language key.
std::size_t LanguageKeyIndex(std::string_view key);

}  // namespace orvane::skin
