#pragma once
// Language files (".leg" in the skin folder): a byte order mark, a free first line, "#" and the
// language's display name on line 2, then a "[PARAMETERS]" section of KEY=text lines.

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "skin/language_keys.h"

namespace orvane::skin {

// Longest text of one key, in characters; longer texts are cut.
inline constexpr std::size_t kMaxLanguageTextChars = 199;
// A language file is read up to this size; real ones are a few tens of kilobytes.
inline constexpr std::size_t kMaxLanguageFileBytes = 4 << 20;
// The language the program starts with when none was chosen.
inline constexpr std::string_view kDefaultLanguageFile = "language.leg";

// The text of every language key, in kLanguageKeys order; empty where the file has none.
using LanguageTexts = std::array<std::string, kLanguageKeyCount>;

// Reads a language file's bytes. The first three bytes (the byte order mark) are skipped.
// Texts come out as valid UTF-8: ill-formed sequences become U+FFFD, and a zero byte ends its
// line. A known key given without a text gets the empty text.
LanguageTexts ParseLanguageFile(std::string_view bytes);

// Reads the file and sets every language key in CMessagesMap, in table order, to the file's
// text or to the empty text, so nothing of an earlier language survives. A missing or
// unreadable file, or a file name that is not a plain name inside the skin folder, leaves every
// key empty. False only when there is no skin folder to look in.
bool LoadLanguageFile(const std::filesystem::path& skin_folder, const std::string& file_name);
// The same from the first of the skin folders (the user's first, then the installed one) that
// holds the file; false only when no folder is given.
bool LoadLanguageFile(const std::vector<std::filesystem::path>& skin_folders,
                      const std::string& file_name);

}  // namespace orvane::skin
