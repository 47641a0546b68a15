// Feeds arbitrary bytes to the reader of the call log and recent-numbers files: whatever it
// takes must write back to bytes that read again to the same texts and the same kept lines, and
// every record it shows must split and join to itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/call_log_file.h"
#include "records/call_log_record.h"
#include "records/recent_numbers.h"
#include "records/record_file.h"

namespace {

using namespace orvane::records;

void CheckRoundTrip(std::string_view bytes, std::size_t max_texts) {
    const RecordFileContents first = ParseRecordLines(bytes, max_texts);
    if (first.texts.size() > max_texts) {
        std::abort();
    }
    std::string written;
    for (const std::string& text : first.texts) {
        const std::string line = ProtectedLine(text);
        if (line.empty()) {
            std::abort();
        }
        written += line;
    }
    for (const std::string& line : first.unreadLines) {
        if (line.empty() || line.back() != '\n') {
            std::abort();
        }
        written += line;
    }
    const RecordFileContents again = ParseRecordLines(written, max_texts);
    if (again.texts != first.texts || again.unreadLines != first.unreadLines) {
        std::abort();
    }
    for (const std::string& text : first.texts) {
        const CallLogRecord record = CallLogRecord::Split(text);
        if (CallLogRecord::Split(record.Join()).fields != record.fields) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckRoundTrip(bytes, kMaxCallLogRows);
    CheckRoundTrip(bytes, kMaxRecentNumbers);
    return 0;
}
