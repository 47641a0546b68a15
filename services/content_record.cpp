/*
 * Pure text helpers for the content exchanges: splitting the notification and the deciphered
 * record, checking and renaming file names, and building the user's folder path and the
 * converter's command line from them.
 */
#include "services/content_record.h"

#include <charconv>

#include "services/content_folder.h"

namespace orvane::services {

std::optional<ContentNotice> ParseContentNotice(std::string_view text) {
    const size_t comma = text.find(',');
    // A leading comma would leave an empty content id, so it is refused.
    if (comma == std::string_view::npos || comma == 0) {
        return std::nullopt;
    }
    ContentNotice notice{std::string(text.substr(0, comma)),
                         std::string(text.substr(comma + 1, 3))};
    if (notice.requestNumber.empty()) {
        return std::nullopt;
    }
    return notice;
}

ContentRecord ParseContentRecord(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    line = line.substr(0, kContentLineLimit);
    std::vector<std::string_view> fields;
    for (size_t at = 0;;) {
        const size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string_view::npos ? tab : tab - at));
        if (tab == std::string_view::npos) {
            break;
        }
        at = tab + 1;
    }
    // Pads missing fields with empty views and drops any past the sixth.
    fields.resize(6);
    ContentRecord record;
    for (int i = 0; i < 3; ++i) {
        record.kept[i] = std::string(fields[i].substr(0, kContentFieldLimit));
    }
    const std::string_view result = fields[3];
    const auto [end, ec] =
        std::from_chars(result.data(), result.data() + result.size(), record.result);
    // "0" gives 0 and "-3" gives -3; an empty field or one like "12x" gives -1.
    if (result.empty() || ec != std::errc() || end != result.data() + result.size()) {
        record.result = -1;
    }
    record.address = std::string(fields[4]);
    std::string_view name = fields[5];
    // A CR left before the line feed that was cut off is one such trailing character.
    while (!name.empty() && static_cast<unsigned char>(name.back()) < 0x20) {
        name.remove_suffix(1);
    }
    record.fileName = std::string(name);
    return record;
}

bool IsPlainFileName(std::string_view name) {
    // The three-character view includes the zero byte; a plain string literal would stop before
    // it.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string ReplaceExtension(const std::string& name, std::string_view extension) {
    const size_t dot = name.rfind('.');
    // A leading dot does not count as an extension: ".ring" becomes ".ring.wav", while "a.b.mp3"
    // becomes "a.b.wav".
    if (dot == std::string::npos || dot == 0) {
        return name + "." + std::string(extension);
    }
    return name.substr(0, dot + 1) + std::string(extension);
}

std::optional<std::filesystem::path> UserContentFolder(const std::filesystem::path& data_root,
                                                       std::string_view user_id) {
    const auto name = ContentFolderName(user_id);
    if (!name) {
        return std::nullopt;
    }
    return data_root / "Data" / "Bin" / "Lib" / *name;
}

std::vector<std::string> ConverterArguments(const std::filesystem::path& tool,
                                            const std::filesystem::path& folder,
                                            const std::string& file_name) {
    return {tool.string(), "d", (folder / file_name).string(),
            (folder / ReplaceExtension(file_name, "wav")).string()};
}

}  // namespace orvane::services
