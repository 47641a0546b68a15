/*
 * Builds the list of offered languages from the .leg files of one or more skin folders and applies
 * a choice. LanguageFiles collects a folder for each file name. FindLanguages reads each file's
 * first two lines through ReadLanguageFileHead and numbers the files in name order.
 * FillLanguageList turns the list into drop-down contents. ChangeLanguage maps a drop-down
 * position back to an entry, loads it with LoadLanguageFile and stores the choice through a
 * callback. Positions follow the map's iteration order, so ChangeLanguage must get the same list
 * that FillLanguageList was given.
 */
#include "skin/language_list.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "platform/utf8_text.h"
#include "skin/file_start.h"
#include "skin/language_file.h"

namespace fs = std::filesystem;

namespace orvane::skin {

using platform::SanitizeUtf8;
using platform::TruncateUtf8;
namespace {

constexpr std::string_view kExtension = ".leg";
// Line 2 holds "#" and the name within 126 characters.
constexpr std::size_t kMaxLineTwoChars = 126;
// Enough of a file for its first two lines.
constexpr std::size_t kHeadBytes = 64 * 1024;

bool HasLanguageExtension(const std::string& name) {
    if (name.size() <= kExtension.size()) {
        return false;
    }
    // Each of the last four characters is lowercased before the compare, so "German.LEG" matches.
    // The name must be longer than ".leg", so ".leg" alone is refused.
    return std::equal(
        kExtension.begin(), kExtension.end(), name.end() - kExtension.size(),
        [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// File name to folder for every language file, the first folder winning.
std::map<std::string, fs::path> LanguageFiles(const std::vector<fs::path>& skin_folders) {
    std::map<std::string, fs::path> files;
    for (const auto& folder : skin_folders) {
        std::error_code ec;
        // An error ends the scan of that folder without a report, so a missing folder adds
        // nothing.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (HasLanguageExtension(name) && it->is_regular_file(ec)) {
                // emplace keeps an existing name, so an earlier folder wins. The map sorts names
                // by byte value, so case matters in the order.
                files.emplace(name, folder);
            }
        }
    }
    return files;
}

}  // namespace

LanguageFileHead ReadLanguageFileHead(std::string_view bytes) {
    LanguageFileHead head;
    const std::size_t line_one_end = bytes.find('\n');
    // Needs a line feed and at least one byte after it. "title\n" alone leaves lines_read false.
    if (line_one_end == std::string_view::npos || line_one_end + 1 >= bytes.size()) {
        return head;
    }
    head.lines_read = true;
    std::string_view line = bytes.substr(line_one_end + 1);
    // The explicit length 3 puts the zero byte into the stop set; without it the literal would end
    // before the zero.
    line = line.substr(0, line.find_first_of(std::string_view("\r\n\0", 3)));
    if (!line.starts_with('#')) {
        return head;
    }
    const std::string text = SanitizeUtf8(line);
    // The 126-character cut includes the "#", so the display name keeps at most 125 characters.
    head.display_name = std::string(TruncateUtf8(text, kMaxLineTwoChars).substr(1));
    return head;
}

LanguageList FindLanguages(const std::vector<fs::path>& skin_folders) {
    LanguageList list;
    // Counts every file with two lines, including those without "#". For a.leg without "#" and
    // b.leg with "#B", the only entry is number 1.
    int number = 0;
    for (const auto& [name, folder] : LanguageFiles(skin_folders)) {
        const auto bytes = ReadFileStart(folder / name, kHeadBytes);
        if (!bytes) {
            continue;
        }
        const LanguageFileHead head = ReadLanguageFileHead(*bytes);
        if (!head.lines_read) {
            continue;
        }
        if (head.display_name) {
            list.emplace(number, LanguageEntry{*head.display_name, name, folder});
        }
        ++number;
    }
    return list;
}

LanguageList FindLanguages(const fs::path& skin_folder) {
    return FindLanguages(std::vector<fs::path>{skin_folder});
}

LanguageChoices FillLanguageList(const LanguageList& list, const std::string& current_file_name) {
    LanguageChoices choices;
    for (const auto& [number, entry] : list) {
        // selected is an index into names, not a map key, so gaps in the numbers do not shift it.
        // Only the first matching file name is taken.
        if (choices.selected < 0 && entry.file_name == current_file_name) {
            choices.selected = static_cast<int>(choices.names.size());
        }
        choices.names.push_back(entry.display_name);
    }
    if (choices.selected < 0 && !choices.names.empty()) {
        choices.selected = 0;
    }
    return choices;
}

LanguageChange ChangeLanguage(const LanguageList& list, int position,
                              std::string& current_file_name, const StoreLanguage& store) {
    if (position < 0 || static_cast<std::size_t>(position) >= list.size()) {
        return LanguageChange::kNotApplied;
    }
    // std::next walks the map in order, so position 1 in a list keyed {0, 2} reaches key 2.
    const LanguageEntry& entry = std::next(list.begin(), position)->second;
    if (!LoadLanguageFile(entry.folder, entry.file_name)) {
        return LanguageChange::kNotApplied;
    }
    // Set before storing, so a failed store still leaves the new language current.
    current_file_name = entry.file_name;
    // An empty callback counts as a failed store.
    if (!store || !store(entry.file_name)) {
        return LanguageChange::kAppliedNotStored;
    }
    return LanguageChange::kApplied;
}

}  // namespace orvane::skin
