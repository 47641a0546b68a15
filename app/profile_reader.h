#pragma once
// Reads profile (.ini) files the way the Windows profile functions do: section and key names
// compare case-insensitively, blanks around names and values are trimmed, one pair of matching
// surrounding quotes is removed, lines starting with ";" are comments, and the first of two
// equal sections or keys wins. The file is read afresh on every call, so edits show at once.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::app {

// A value holds at most this many characters (the rest is cut).
inline constexpr size_t kProfileValueChars = 4095;
// A key listing holds at most this many characters, counting one separator per name.
inline constexpr size_t kProfileKeyListChars = 8190;

// The value of `key` in `section`, or `default_value` when the file, section or key is missing.
std::string ReadProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key, std::string_view default_value = "");

// The key names of `section` in file order (empty when missing).
std::vector<std::string> ReadProfileKeys(const std::filesystem::path& file,
                                         std::string_view section);

// The same readers on text already in memory (used by the fuzz target).
std::string ProfileStringFromText(std::string_view text, std::string_view section,
                                  std::string_view key, std::string_view default_value);
std::vector<std::string> ProfileKeysFromText(std::string_view text, std::string_view section);

}  // namespace orvane::app
