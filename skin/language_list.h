#pragma once
// The list of languages offered in the login and settings dialogs, and the change of language.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::skin {

struct LanguageEntry {
    std::string display_name;      // line 2 of the file without its "#"
    std::string file_name;         // "german.leg"
    std::filesystem::path folder;  // the skin folder the file was found in
};

// Running number (from 0) to language. A file whose second line does not start with "#" uses
// up its number without an entry, so numbers can have gaps.
using LanguageList = std::map<int, LanguageEntry>;

// What the first two lines of a language file say.
struct LanguageFileHead {
    bool lines_read = false;                  // both lines are there
    std::optional<std::string> display_name;  // line 2 started with "#"
};

// Reads the head of a language file (line 1 is free text, line 2 "#" and the display name,
// cut to 125 characters).
LanguageFileHead ReadLanguageFileHead(std::string_view bytes);

// Lists the ".leg" files (any letter case) of the skin folders in file name order. The user's
// folder comes first: a file name found in several folders is taken from the first. A file
// that cannot be read or has fewer than two lines is skipped without using up a number.
LanguageList FindLanguages(const std::vector<std::filesystem::path>& skin_folders);
LanguageList FindLanguages(const std::filesystem::path& skin_folder);

// The contents of a language drop-down list: the display names in number order and the
// position to select, that of the first entry whose file name equals current_file_name, else
// 0; -1 when the list is empty.
struct LanguageChoices {
    std::vector<std::string> names;
    int selected = -1;
};
LanguageChoices FillLanguageList(const LanguageList& list, const std::string& current_file_name);

// Keeps the chosen language file name (the registry value "Language"); true when stored.
using StoreLanguage = std::function<bool(const std::string& file_name)>;

enum class LanguageChange {
    kNotApplied,        // no such position, or the file could not be looked for
    kApplied,           // texts loaded, current_file_name changed and stored
    kAppliedNotStored,  // texts loaded and current, but the choice could not be stored
};

// Applies the language at a position of the drop-down list filled by FillLanguageList: loads
// it into CMessagesMap, makes it current and stores it. After kApplied or kAppliedNotStored
// the windows must look their texts up again.
LanguageChange ChangeLanguage(const LanguageList& list, int position,
                              std::string& current_file_name, const StoreLanguage& store);

}  // namespace orvane::skin
