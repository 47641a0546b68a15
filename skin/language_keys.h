#pragma once
// The keys of the language table, in the order the table is filled.

#include <array>
#include <cstddef>
#include <string_view>

namespace orvane::skin {

// Every key a language file can supply; a key outside this set always has the empty text.
// "HOME_PHONE_EMPTY" comes last: the phone book's dial check needs it as well.
inline constexpr std::size_t kLanguageKeyCount = 266;
extern const std::array<std::string_view, kLanguageKeyCount> kLanguageKeys;

// The key's position in kLanguageKeys, or kLanguageKeyCount when it is not a language key.
std::size_t LanguageKeyIndex(std::string_view key);

}  // namespace orvane::skin
