/*
 * Binds one user's call log to a file whose path is made once from the data folder and user ID;
 * each method fails or returns empty when that path could not be made. Appends, loads and saves go
 * through the record file helpers.
 */
#include "records/call_log_file.h"

#include <system_error>

#include "records/record_file.h"

namespace orvane::records {

CallLogFile::CallLogFile(Config config)
    : path_(RecordFilePath(config.dataDir, kCallLogPrefix, config.userId)) {}

bool CallLogFile::Append(const CallLogRecord& record) const {
    return path_ && AppendRecordLines(*path_, {record.Join()});
}

std::optional<CallLogEntry> CallLogFile::WriteCall(const CallFacts& call, std::time_t now) const {
    std::tm local{};
    // A time that cannot be converted writes nothing.
    if (::localtime_r(&now, &local) == nullptr) {
        return std::nullopt;
    }
    CallLogEntry entry = BuildCallLogEntry(call, local);
    if (!Append(entry.record)) {
        return std::nullopt;
    }
    return entry;
}

CallLogFile::Contents CallLogFile::Load() const {
    Contents contents;
    if (!path_) {
        return contents;
    }
    // Texts past kMaxCallLogRows are not lost: they arrive in unreadLines, and Save writes them
    // back.
    RecordFileContents file = ReadRecordFile(*path_, kMaxCallLogRows);
    contents.opened = file.opened;
    contents.records.reserve(file.texts.size());
    for (const std::string& text : file.texts) {
        contents.records.push_back(CallLogRecord::Split(text));
    }
    contents.unreadLines = std::move(file.unreadLines);
    return contents;
}

bool CallLogFile::Save(const std::vector<CallLogRecord>& records,
                       const std::vector<std::string>& unread_lines) const {
    if (!path_) {
        return false;
    }
    if (records.empty() && unread_lines.empty()) {
        std::error_code ec;
        // Removing a file that is already absent sets no error, so Save still returns true.
        std::filesystem::remove(*path_, ec);
        return !ec;
    }
    std::vector<std::string> texts;
    texts.reserve(records.size());
    for (const CallLogRecord& record : records) {
        texts.push_back(record.Join());
    }
    return WriteRecordFile(*path_, texts, unread_lines);
}

}  // namespace orvane::records
