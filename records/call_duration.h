#pragma once
// How long a call is logged and how many minutes it is billed, by the duration format of the
// dialer settings.

#include <cstdint>
#include <string>

namespace orvane::records {

// Duration formats of the call log.
inline constexpr int32_t kDurationHoursMinutesSeconds = 1;
inline constexpr int32_t kDurationMinutes = 3;
// Any other value: hours and minutes.

struct LoggedDuration {
    std::string text;
    int32_t billedMinutes = 0;
};

// `ticks` are the seconds the call timer counted; a call shorter than `min_logged_ticks` (or
// not connected at all) is logged as nothing. Every format but hours-minutes-seconds shows the
// started minute; all formats bill it.
LoggedDuration LogDuration(int32_t ticks, int32_t min_logged_ticks, int32_t format);

}  // namespace orvane::records
