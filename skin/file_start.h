#pragma once
// Bounded reading of small text files the user or a skin author supplies.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace orvane::skin {

// Up to max_bytes from the start of a regular file; nothing when it is missing, not a regular
// file (a folder or a pipe would fail or block) or cannot be opened.
std::optional<std::string> ReadFileStart(const std::filesystem::path& file, std::size_t max_bytes);

}  // namespace orvane::skin
