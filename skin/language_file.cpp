/*
 * Turns language file bytes into one text per language key and copies those texts into the shared
 * text table. ParseLanguageFile drops three leading bytes and skips lines until the [PARAMETERS]
 * header. It then splits each line with NextLine and NextPiece into key and text, until the next
 * bracketed line. LoadLanguageFile reads the file with a size cap and writes every key into
 * CMessagesMap, so keys the file lacks are cleared. The folder-list overload picks the first
 * folder that holds the file.
 */
#include "skin/language_file.h"

#include "platform/utf8_text.h"
#include "skin/file_start.h"
#include "skin/messages_map.h"

namespace orvane::skin {

using platform::SanitizeUtf8;
using platform::TruncateUtf8;
namespace {

constexpr std::size_t kByteOrderMarkSize = 3;
constexpr std::string_view kSectionHeader = "[PARAMETERS]";
// The separators of an entry line; the line feed has already been taken off.
constexpr std::string_view kSeparators = "=\r";

// Takes the next line off bytes, without its line feed, a carriage return before it, or
// anything from a zero byte on.
std::string_view NextLine(std::string_view& bytes) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // With no line feed left, the rest is the last line and bytes becomes empty, which ends the
    // parse loop.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    line = line.substr(0, line.find('\0'));
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return line;
}

// The next piece of text between separators; leading separators are skipped and a run of
// them counts as one.
std::string_view NextPiece(std::string_view& rest) {
    // Example: "A==b=c" gives the key "A" first; the next call skips the second "=" and gives "b".
    // The text can never contain "=", and "=c" is dropped.
    const std::size_t start = rest.find_first_not_of(kSeparators);
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const std::size_t end = rest.find_first_of(kSeparators);
    const std::string_view piece = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return piece;
}

void ApplyEntry(std::string_view line, LanguageTexts& texts) {
    // Sanitizing comes before splitting, so the key lookup and the truncation both work on valid
    // UTF-8.
    const std::string text = SanitizeUtf8(line);
    std::string_view rest = text;
    const std::string_view key = NextPiece(rest);
    const std::size_t index = LanguageKeyIndex(key);
    // A line of only separators gives an empty key and is ignored, as is an unknown key. A known
    // key that appears twice keeps the text of its last line.
    if (key.empty() || index == kLanguageKeyCount) {
        return;
    }
    texts[index] = std::string(TruncateUtf8(NextPiece(rest), kMaxLanguageTextChars));
}

// Refuses empty names, "." and "..", and names holding "/" or a zero byte before they are joined
// to the folder.
bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

LanguageTexts ParseLanguageFile(std::string_view bytes) {
    LanguageTexts texts;
    if (bytes.size() <= kByteOrderMarkSize) {
        return texts;
    }
    // Three bytes are dropped whether or not they really are a byte order mark.
    bytes.remove_prefix(kByteOrderMarkSize);
    bool in_section = false;
    while (!bytes.empty()) {
        const std::string_view line = NextLine(bytes);
        if (!in_section) {
            // The header line itself is consumed; a line merely starting with "[PARAMETERS]" also
            // opens the section.
            in_section = line.starts_with(kSectionHeader);
            continue;
        }
        // Any later line starting with "[" ends both the section and the parse, so a second
        // [PARAMETERS] section is never read.
        if (line.starts_with('[')) {
            break;
        }
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        ApplyEntry(line, texts);
    }
    return texts;
}

bool LoadLanguageFile(const std::filesystem::path& skin_folder, const std::string& file_name) {
    if (skin_folder.empty()) {
        return false;
    }
    LanguageTexts texts;
    if (IsPlainFileName(file_name)) {
        const auto bytes = ReadFileStart(skin_folder / file_name, kMaxLanguageFileBytes);
        // A missing or unreadable file parses as empty, so every key below gets the empty text and
        // no text of the earlier language is left.
        texts = ParseLanguageFile(bytes.value_or(std::string()));
    }
    auto& table = CMessagesMap::Instance();
    for (std::size_t i = 0; i < kLanguageKeyCount; ++i) {
        table.SetText(std::string(kLanguageKeys[i]), texts[i]);
    }
    return true;
}

bool LoadLanguageFile(const std::vector<std::filesystem::path>& skin_folders,
                      const std::string& file_name) {
    if (skin_folders.empty()) {
        return false;
    }
    for (const auto& folder : skin_folders) {
        std::error_code ec;
        // When no folder holds the file, the first folder is used anyway. The call then still
        // clears every key and returns true.
        if (IsPlainFileName(file_name) &&
            std::filesystem::is_regular_file(folder / file_name, ec)) {
            return LoadLanguageFile(folder, file_name);
        }
    }
    return LoadLanguageFile(skin_folders.front(), file_name);
}

}  // namespace orvane::skin
