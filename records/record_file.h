#pragma once
// The per-user record files of the data folder: a name that cannot be read directly (the
// protected form of a prefix and the user ID) and one protected text per line, each line
// ending with CR LF. Files are created private to the user (mode 0600), never through a
// symbolic link.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::records {

// Name prefixes of the three files.
inline constexpr const char* kCallLogPrefix = "calllog-";
inline constexpr const char* kRecentNumbersPrefix = "phone-";
inline constexpr const char* kRingTonePrefix = "ring-";

// The file of `prefix` + `user_id` in the data folder; nothing when the name cannot be
// protected (too long).
std::optional<std::filesystem::path> RecordFilePath(const std::filesystem::path& data_dir,
                                                    const std::string& prefix,
                                                    const std::string& user_id);

// The protected line of one text: hex, then CR LF. Empty when the text is too long to protect.
std::string ProtectedLine(const std::string& text);

// Appends the texts as protected lines, creating the file (and the data folder) when needed.
// False, with nothing written, when a text cannot be protected or the file cannot be opened.
bool AppendRecordLines(const std::filesystem::path& file, const std::vector<std::string>& texts);

// Replaces the file's contents with the texts as protected lines, followed by `kept_lines`
// as they are (raw lines, each with its own line end). Written to a temporary file that then
// replaces the old one, so a failure leaves the old file whole.
bool WriteRecordFile(const std::filesystem::path& file, const std::vector<std::string>& texts,
                     const std::vector<std::string>& kept_lines = {});

struct RecordFileContents {
    bool opened = false;
    // The texts of the readable lines, in file order.
    std::vector<std::string> texts;
    // Raw lines (with their line ends) that were not taken: damaged or foreign lines, and every
    // line after the first `max_texts` texts. Kept so a later save can carry them over.
    std::vector<std::string> unreadLines;
};

// The longest line taken, line end included: the longest protected text and CR LF.
std::size_t MaxRecordLineBytes();

// Reads the file's lines. A line is readable when it is at most MaxRecordLineBytes() long, its
// protected part is an even number of hex digits, and its text is valid UTF-8 without control
// characters. Empty lines are skipped. Reading stops taking texts after `max_texts`.
RecordFileContents ReadRecordFile(const std::filesystem::path& file, std::size_t max_texts);
// The same for the bytes of a file already read.
RecordFileContents ParseRecordLines(std::string_view bytes, std::size_t max_texts);

// The text of one protected line (line end already removed); nothing when it is not readable.
std::optional<std::string> UnprotectLine(const std::string& hex);

}  // namespace orvane::records
