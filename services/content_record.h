#pragma once
// The content exchanges' texts: the notification item, the deciphered content record, the
// sibling tool's command line and the per-user content folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::services {

// A content notification's text: the content id, a "," and the request number (the three
// characters after the ",").
struct ContentNotice {
    std::string contentId;
    std::string requestNumber;
};
std::optional<ContentNotice> ParseContentNotice(std::string_view text);

// Longest first line of the deciphered answer that is read.
inline constexpr size_t kContentLineLimit = 1023;
// Longest kept field.
inline constexpr size_t kContentFieldLimit = 511;

// One line of six tab-separated fields.
struct ContentRecord {
    std::string kept[3];  // for the main window
    long result = 0;
    std::string address;   // the download address
    std::string fileName;  // control characters at its end removed
};

// The record from the deciphered text (its first line, cut to kContentLineLimit). Missing
// fields are empty; a result that is not a number counts as -1.
ContentRecord ParseContentRecord(std::string_view text);

// A file name the content folder can take: a single path component, not "." or "..".
bool IsPlainFileName(std::string_view name);

// The name with its extension replaced ("tone.mp3", "wav" gives "tone.wav"; "tone.au" gives
// "tone.wav", not "tonewav"); a name without one gets it appended.
std::string ReplaceExtension(const std::string& name, std::string_view extension);

// data_root/"Data/Bin/Lib"/<the user's folder name>; nothing for a user ID that names none.
std::optional<std::filesystem::path> UserContentFolder(const std::filesystem::path& data_root,
                                                       std::string_view user_id);

// The sibling tool's arguments: tool, "d", the downloaded file, the converted file.
std::vector<std::string> ConverterArguments(const std::filesystem::path& tool,
                                            const std::filesystem::path& folder,
                                            const std::string& file_name);

}  // namespace orvane::services
