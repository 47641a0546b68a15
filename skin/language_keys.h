#pragma once
// The keys of the language table, in the order the table is filled.

#include <array>
#include <cstddef>
#include <string_view>

namespace orvane::skin {

// Every key a language file can supply; a key outside this set always has the empty text.
// The last three, "HOME_PHONE_EMPTY" (the phone book's dial check), "IDS_VPN_PORT_ZERO" (the
// settings' tunnel port check) and "BUTTON_CALL_LOG" (the main window's call-log button), are
// shown by those windows as well and so belong here too.
inline constexpr std::size_t kLanguageKeyCount = 268;
extern const std::array<std::string_view, kLanguageKeyCount> kLanguageKeys;

// The key's position in kLanguageKeys, or kLanguageKeyCount when it is not a language key.
std::size_t LanguageKeyIndex(std::string_view key);

}  // namespace orvane::skin
