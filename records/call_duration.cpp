/*
 * Splits the seconds of a call into hours, minutes and seconds, then formats and bills them by the
 * duration format.
 */
#include "records/call_duration.h"

#include <cstdio>

namespace orvane::records {

LoggedDuration LogDuration(int32_t ticks, int32_t min_logged_ticks, int32_t format) {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    // Below the minimum, or at zero or less, every part stays 0; hours wrap at 24, so 90000 ticks
    // give 1 hour.
    if (ticks > 0 && ticks >= min_logged_ticks) {
        seconds = ticks % 60;
        minutes = ticks / 60 % 60;
        hours = ticks / 3600 % 24;
    }
    char text[32];
    LoggedDuration logged;
    if (format == kDurationHoursMinutesSeconds) {
        std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", hours, minutes, seconds);
        logged.text = text;
        logged.billedMinutes = hours * 60 + minutes + (seconds > 0 ? 1 : 0);
        return logged;
    }
    // Rounds a started minute up: 125 ticks (0:02:05) give 3 minutes, and 3599 ticks (0:59:59)
    // carry to 1:00.
    if (seconds > 0) {
        if (minutes == 59) {
            minutes = 0;
            ++hours;
        } else {
            ++minutes;
        }
    }
    logged.billedMinutes = hours * 60 + minutes;
    if (format == kDurationMinutes) {
        std::snprintf(text, sizeof text, "%.2d", logged.billedMinutes);
    } else {
        std::snprintf(text, sizeof text, "%.2d:%.2d", hours, minutes);
    }
    logged.text = text;
    return logged;
}

}  // namespace orvane::records
