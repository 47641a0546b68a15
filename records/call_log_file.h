#pragma once
// The call log file of one user: records appended as calls end, read back by the call log
// window, and saved back (or removed) when that window closes.

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/call_log_record.h"

namespace orvane::records {

// The window shows at most this many records per load.
inline constexpr std::size_t kMaxCallLogRows = 10001;

class CallLogFile final {
  public:
    struct Config {
        std::filesystem::path dataDir;
        std::string userId;  // the user ID of the settings
    };

    explicit CallLogFile(Config config);

    // Nothing when the user ID is too long for a file name.
    const std::optional<std::filesystem::path>& Path() const { return path_; }

    // Appends one record; false when the file cannot be opened or the record not stored.
    bool Append(const CallLogRecord& record) const;

    // Builds the record of an ended call at local time `now` and appends it. Nothing when the
    // file cannot be opened: the call then keeps its values.
    std::optional<CallLogEntry> WriteCall(const CallFacts& call, std::time_t now) const;

    struct Contents {
        bool opened = false;
        std::vector<CallLogRecord> records;    // file order, at most kMaxCallLogRows
        std::vector<std::string> unreadLines;  // raw lines not shown (see ReadRecordFile)
    };
    Contents Load() const;

    // Replaces the file with the records and then the raw lines; with neither, removes it.
    bool Save(const std::vector<CallLogRecord>& records,
              const std::vector<std::string>& unread_lines = {}) const;

  private:
    std::optional<std::filesystem::path> path_;
};

}  // namespace orvane::records
