/*
 * Keeps the recent-numbers list in memory, maps menu commands to its entries and stores it through
 * the record file helpers.
 */
#include "records/recent_numbers.h"

#include <algorithm>

#include "records/record_file.h"

namespace orvane::records {

std::optional<std::filesystem::path> RecentNumbersFile(const std::filesystem::path& data_dir,
                                                       const std::string& account_user) {
    return RecordFilePath(data_dir, kRecentNumbersPrefix, account_user);
}

bool RecentNumbers::Add(const std::string& number, const std::string& previous_number) {
    // A number already held is not moved up; the list stays as it is.
    if (number.empty() || number == previous_number ||
        std::find(numbers_.begin(), numbers_.end(), number) != numbers_.end()) {
        return false;
    }
    numbers_.insert(numbers_.begin(), number);
    if (numbers_.size() > kMaxRecentNumbers) {
        numbers_.pop_back();
    }
    return true;
}

std::optional<std::string> RecentNumbers::NumberOfCommand(int command) const {
    // Command kRecentNumberFirstCommand + 2 gives index 2, the third newest number.
    const int index = command - kRecentNumberFirstCommand;
    if (index < 0 || static_cast<std::size_t>(index) >= numbers_.size()) {
        return std::nullopt;
    }
    return numbers_[static_cast<std::size_t>(index)];
}

bool RecentNumbers::Save(const std::filesystem::path& file) const {
    // An empty list writes nothing, so a file already there keeps its numbers.
    return !numbers_.empty() && WriteRecordFile(file, numbers_);
}

void RecentNumbers::Load(const std::filesystem::path& file) {
    numbers_.clear();
    // The limit counts readable lines before repeats are dropped, so ten lines holding one repeat
    // give nine numbers even when more follow; unread lines are dropped and vanish at the next
    // save.
    for (std::string& number : ReadRecordFile(file, kMaxRecentNumbers).texts) {
        if (std::find(numbers_.begin(), numbers_.end(), number) == numbers_.end()) {
            numbers_.push_back(std::move(number));
        }
    }
}

}  // namespace orvane::records
