#pragma once
// The name of a user's own content folder (downloaded ring tones): every byte of the user ID
// moved up by 64.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::services {

// Longest user ID that names a content folder, in bytes.
inline constexpr std::size_t kMaxContentUserIdBytes = 63;

// The folder name for the user ID: each byte b becomes the character of code b + 64, written
// in UTF-8 ("123" gives "qrs"; "AB" gives U+0081 U+0082). Codes past 255 are kept as such
// rather than wrapped, so the name is valid UTF-8, differs for every user ID and can never hold
// "/", "." or a zero byte. Nothing for an empty user ID or one over kMaxContentUserIdBytes.
std::optional<std::string> ContentFolderName(std::string_view user_id);

}  // namespace orvane::services
