#pragma once
// The recent-numbers menu of the main window: up to ten connected numbers, newest first, kept
// from one run to the next in the user's recent-numbers file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvane::records {

inline constexpr std::size_t kMaxRecentNumbers = 10;
// Menu command of item 0; items 0 to 9 use the ten ids from here.
inline constexpr int kRecentNumberFirstCommand = 32793;

// The recent-numbers file of the phone service's account user; nothing when the name cannot be
// made.
std::optional<std::filesystem::path> RecentNumbersFile(const std::filesystem::path& data_dir,
                                                       const std::string& account_user);

class RecentNumbers final {
  public:
    // A connected call's number joins at the top; nothing happens when it is empty, equals
    // `previous_number`, or is already held. The eleventh number pushes out the oldest.
    // True when the list changed.
    bool Add(const std::string& number, const std::string& previous_number = "");

    void Clear() { numbers_.clear(); }
    // Newest first: item i is the menu item of command kRecentNumberFirstCommand + i.
    const std::vector<std::string>& Numbers() const { return numbers_; }

    // The number of a menu command; nothing for a command outside the menu or an empty slot.
    std::optional<std::string> NumberOfCommand(int command) const;

    // Writes the list (newest first) to the file, only when it holds a number. False when
    // nothing was written.
    bool Save(const std::filesystem::path& file) const;
    // Replaces the list with the file's numbers; an absent file leaves it empty. Damaged lines,
    // repeats and numbers past the tenth are left out.
    void Load(const std::filesystem::path& file);

  private:
    std::vector<std::string> numbers_;
};

}  // namespace orvane::records
