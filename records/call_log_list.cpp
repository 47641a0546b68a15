/*
 * Holds the call log window's rows in memory between a load and the save back; within this class
 * the file changes only in SaveBack.
 */
#include "records/call_log_list.h"

namespace orvane::records {

CallLogColumns CallLogColumns::FromSettings(const app::ClientSettings& settings) {
    CallLogColumns columns;
    for (std::size_t field = 0; field < kCallLogFieldCount; ++field) {
        // Any nonzero setting shows the field; the order flag needs exactly 1.
        columns.shown[field] = settings.dialerSettings[app::kCallLogColumn1 + field] != 0;
    }
    columns.fieldOrder = settings.dialerSettings[app::kCallLogColumnOrder] == 1;
    return columns;
}

std::vector<CallLogRecord> CallLogList::Load() {
    CallLogFile::Contents contents = file_.Load();
    if (!contents.opened) {
        return {};
    }
    rows_.insert(rows_.begin(), contents.records.begin(), contents.records.end());
    unreadLines_ = std::move(contents.unreadLines);
    return std::move(contents.records);
}

void CallLogList::DeleteAll() {
    rows_.clear();
    // Clearing the unread lines too lets a later SaveBack with no rows remove the file.
    unreadLines_.clear();
}

bool CallLogList::DeleteRow(std::size_t row) {
    if (row >= rows_.size()) {
        return false;
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    return true;
}

bool CallLogList::SaveBack() const {
    return file_.Save(rows_, unreadLines_);
}

}  // namespace orvane::records
