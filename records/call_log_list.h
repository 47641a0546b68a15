#pragma once
// What the call log window shows, without the pixels: the column layout of the dialer
// settings, the rows in window order, and loading, deleting and saving them back.

#include <array>
#include <cstddef>
#include <vector>

#include "app/client_settings.h"
#include "records/call_log_file.h"

namespace orvane::records {

struct CallLogColumns {
    // Shown or hidden, by field (dialer settings 5 to 12 for fields 1 to 8).
    std::array<bool, kCallLogFieldCount> shown{};
    // Dialer setting 13 is 1: columns in field order; otherwise field 8 comes first.
    bool fieldOrder = true;

    static CallLogColumns FromSettings(const app::ClientSettings& settings);

    // The field (from 0) that column `column` (from 0) shows.
    std::size_t FieldOfColumn(std::size_t column) const {
        return fieldOrder ? column : kCallLogFieldCount - 1 - column;
    }
    bool ColumnShown(std::size_t column) const { return shown[FieldOfColumn(column)]; }
};

class CallLogList final {
  public:
    explicit CallLogList(CallLogFile file) : file_(std::move(file)) {}

    // Reads the file and puts its records at the top, above the rows already there (so a
    // second load without deleting shows every record twice). Returns the records inserted,
    // in order; nothing changes when the file cannot be opened.
    std::vector<CallLogRecord> Load();

    // Removes every row, and with them the lines of the file that were not shown.
    void DeleteAll();
    // False when there is no such row.
    bool DeleteRow(std::size_t row);

    // Writes the rows back top to bottom, followed by the lines of the file that could not be
    // shown; with no rows and no such lines, removes the file.
    bool SaveBack() const;

    const std::vector<CallLogRecord>& Rows() const { return rows_; }
    const CallLogFile& File() const { return file_; }

  private:
    CallLogFile file_;
    std::vector<CallLogRecord> rows_;
    // Damaged or foreign lines, and the lines past the row limit, of the last load.
    std::vector<std::string> unreadLines_;
};

}  // namespace orvane::records
