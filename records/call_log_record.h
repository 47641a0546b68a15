#pragma once
// One record of the call log: eight texts joined by "~" (date, time, number, destination,
// direction, duration, rate, cost), and how an ended call becomes one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace orvane::records {

inline constexpr std::size_t kCallLogFieldCount = 8;
inline constexpr char kCallLogSeparator = '~';

struct CallLogRecord {
    std::array<std::string, kCallLogFieldCount> fields;

    // The record text: the fields joined by "~", none at the end.
    std::string Join() const;
    // Splits a record text: the first seven pieces are fields 1 to 7, the rest of the text is
    // field 8 (separators included); missing fields are empty.
    static CallLogRecord Split(const std::string& text);
};

// What the main window knows of an ended call attempt.
struct CallFacts {
    std::string number;  // as typed, or the called number of an incoming call
    bool inbound = false;
    int32_t ticks = 0;  // seconds the call timer counted
    int32_t minLoggedTicks = 0;
    int32_t durationFormat = 0;  // dialer setting 14
    bool rateKnown = false;
    double ratePerMinute = 0;
    std::string currency;
    std::string destination;  // of the rate answer; empty when none arrived
};

struct CallLogEntry {
    CallLogRecord record;
    double cost = 0;
    std::string dateText;  // "%d-%b-%y" of the time of writing
};

// The record of a call ended at local time `now`. A record that would be too long to store
// has its destination, then its number, shortened.
CallLogEntry BuildCallLogEntry(const CallFacts& call, const std::tm& now);

// "%d-%b-%y" with English month names, whatever the locale.
std::string CallLogDate(const std::tm& time);

}  // namespace orvane::records
