/*
 * Turns an ended call into an eight-field record and converts records to and from their text.
 * BuildCallLogEntry computes the duration and cost, formats the date, time and money, and replaces
 * separators and control characters in caller-supplied texts. It then shortens the destination and
 * number toward the length CEncrypt can protect.
 */
#include "records/call_log_record.h"

#include <cstdio>

#include "records/call_duration.h"
#include "services/encrypt.h"

namespace orvane::records {
namespace {

// Indexes into CallLogRecord::fields, in record order.
enum Field : std::size_t {
    kDate = 0,
    kTime,
    kNumber,
    kDestination,
    kDirection,
    kDuration,
    kRate,
    kCost,
};

// A separator or a control character inside a field would split or break the record.
std::string CleanField(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == kCallLogSeparator || byte < 0x20 || byte == 0x7F) {
            c = ' ';
        }
    }
    return text;
}

std::string Money(const std::string& currency, double amount) {
    char text[64];
    // Currency, a space, then two decimals: "USD" and 0.5 give "USD 0.50".
    std::snprintf(text, sizeof text, " %.2f", amount);
    return currency + text;
}

// Cuts the text by up to `excess` bytes, never inside a UTF-8 sequence.
void Shorten(std::string& text, std::size_t excess) {
    std::size_t length = excess >= text.size() ? 0 : text.size() - excess;
    // Steps back to the lead byte of the sequence the cut would split: "aé" with excess 1 keeps
    // only "a".
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    text.resize(length);
}

void FitStorableLength(CallLogRecord& record) {
    for (Field field : {kDestination, kNumber}) {
        // Measured again each time, since the destination cut may already be enough; if the
        // destination is emptied, the rest of the excess falls on the number.
        const std::size_t length = record.Join().size();
        if (length <= services::CEncrypt::kMaxPlainBytes) {
            return;
        }
        Shorten(record.fields[field], length - services::CEncrypt::kMaxPlainBytes);
    }
}

}  // namespace

std::string CallLogRecord::Join() const {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            text.push_back(kCallLogSeparator);
        }
        text += fields[i];
    }
    return text;
}

CallLogRecord CallLogRecord::Split(const std::string& text) {
    CallLogRecord record;
    std::size_t start = 0;
    // Reads up to seven separated pieces; "a~b" fills fields 1 and 2 and leaves the rest empty.
    for (std::size_t i = 0; i + 1 < kCallLogFieldCount; ++i) {
        const std::size_t end = text.find(kCallLogSeparator, start);
        if (end == std::string::npos) {
            record.fields[i] = text.substr(start);
            return record;
        }
        record.fields[i] = text.substr(start, end - start);
        start = end + 1;
    }
    record.fields[kCallLogFieldCount - 1] = text.substr(start);
    return record;
}

std::string CallLogDate(const std::tm& time) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A month outside 0 to 11 is shown as Jan; the year is taken modulo 100 and kept non-negative,
    // so tm_year 124 gives 24 and -5 gives 95.
    const int month = time.tm_mon >= 0 && time.tm_mon < 12 ? time.tm_mon : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.2d-%s-%.2d", time.tm_mday, kMonths[month],
                  ((time.tm_year % 100) + 100) % 100);
    return text;
}

CallLogEntry BuildCallLogEntry(const CallFacts& call, const std::tm& now) {
    const LoggedDuration duration =
        LogDuration(call.ticks, call.minLoggedTicks, call.durationFormat);
    CallLogEntry entry;
    // An unknown rate costs 0 yet still writes a cost such as "USD 0.00", while the rate field
    // stays empty.
    entry.cost = call.rateKnown ? duration.billedMinutes * call.ratePerMinute : 0.0;
    entry.dateText = CallLogDate(now);

    char time_text[32];
    std::snprintf(time_text, sizeof time_text, "%.2d:%.2d:%.2d", now.tm_hour, now.tm_min,
                  now.tm_sec);
    auto& f = entry.record.fields;
    f[kDate] = entry.dateText;
    f[kTime] = time_text;
    f[kNumber] = CleanField(call.number);
    f[kDestination] = CleanField(call.destination);
    f[kDirection] = call.inbound ? "Inbound" : "Outbound";
    f[kDuration] = duration.text;
    f[kRate] = call.rateKnown ? CleanField(Money(call.currency, call.ratePerMinute)) : "";
    f[kCost] = CleanField(Money(call.currency, entry.cost));
    FitStorableLength(entry.record);
    return entry;
}

}  // namespace orvane::records
