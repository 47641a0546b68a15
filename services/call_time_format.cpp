/*
 * Builds the timer texts from second counts with snprintf, every field zero-padded to at least two
 * digits. The exported formatters choose a shape from the selector: 1 and 4 give hours, minutes
 * and seconds, 3 and 6 give whole minutes, and any other value gives hours and minutes. The
 * display-mode helpers turn a display mode into those selectors.
 */
#include "services/call_time_format.h"

#include <cstdio>

namespace orvane::services {
namespace {

// Seconds are widened so that adding the started minute never overflows.
using Seconds = long long;

std::string HoursMinutesSeconds(Seconds seconds, bool hours_mod_24 = false) {
    Seconds hours = seconds / 3600;
    if (hours_mod_24) {
        // Only the hours wrap: 90000 seconds is 25 hours and shows as "01:00:00".
        hours %= 24;
    }
    char text[80];
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", hours, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

std::string HoursMinutes(Seconds seconds, bool hours_mod_24 = false) {
    Seconds hours = seconds / 3600;
    if (hours_mod_24) {
        hours %= 24;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2lld:%.2lld", hours, seconds / 60 % 60);
    return text;
}

std::string Minutes(Seconds minutes) {
    char text[32];
    // Below 100 minutes the text has two digits, and from 100 at least three: 7 gives "07", 125
    // gives "125", and 1234 stays "1234".
    std::snprintf(text, sizeof text, minutes < 100 ? "%.2lld" : "%.3lld", minutes);
    return text;
}

std::string MinutesOfAllowed(Seconds minutes, Seconds allowed_minutes, bool three_digits) {
    char text[64];
    std::snprintf(text, sizeof text, three_digits ? "%.3lld / %.3lld" : "%.2lld / %.2lld", minutes,
                  allowed_minutes);
    return text;
}

bool IsMinuteSelector(int32_t selector) {
    return selector == 3 || selector == 6;
}
bool IsClockSelector(int32_t selector) {
    return selector == 1 || selector == 4;
}

}  // namespace

int32_t MainTimerSelector(int32_t display_mode) {
    // Display mode 12 gives 12 mod 6 = 0, hence 6; mode 13 gives 1.
    const int32_t selector = display_mode % 6;
    return selector == 0 ? 6 : selector;
}

int32_t SecondTimerSelector(int32_t display_mode) {
    // Modes 1 to 6 give 1 and modes 7 to 12 give 2, so each run of six modes shares one second
    // selector.
    return display_mode % 6 == 0 ? display_mode / 6 : display_mode / 6 + 1;
}

std::string FormatCountUp(int32_t duration, int32_t selector, int32_t cost_mode,
                          int32_t allowed_s) {
    Seconds duration_s = duration;
    if (selector >= 4 && selector <= 6) {
        // Duration 125 with selector 4 becomes 185, shown as "00:03:05"; with selector 1 it stays
        // "00:02:05".
        duration_s += 60;
    }
    if (IsClockSelector(selector)) {
        return HoursMinutesSeconds(duration_s);
    }
    if (IsMinuteSelector(selector)) {
        const Seconds minutes = duration_s / 60;
        // Selector 3 in mode 5, with 125 seconds used of 600 allowed, gives "02 / 10"; from 100
        // minutes on only the count is shown.
        if (cost_mode == 5 && minutes < 100) {
            return MinutesOfAllowed(minutes, allowed_s / 60, false);
        }
        return Minutes(minutes);
    }
    return HoursMinutes(duration_s);
}

std::string FormatCountDown(int32_t remaining, int32_t selector, int32_t cost_mode,
                            int32_t allowed_s) {
    Seconds remaining_s = remaining;
    if (selector == 2) {
        // 59 seconds left become 119 and show as "00:01", since selector 2 takes the
        // hours-and-minutes branch.
        remaining_s += 60;
    }
    if (IsClockSelector(selector)) {
        return HoursMinutesSeconds(remaining_s);
    }
    if (IsMinuteSelector(selector)) {
        const Seconds minutes = remaining_s / 60;
        if (cost_mode == 6) {
            return MinutesOfAllowed(minutes, allowed_s / 60, minutes >= 100);
        }
        return Minutes(minutes);
    }
    return HoursMinutes(remaining_s);
}

std::string FormatInitialRemaining(int32_t remaining_s, int32_t display_mode) {
    if (display_mode == 1) {
        return HoursMinutesSeconds(remaining_s, true);
    }
    if (display_mode == 3) {
        return Minutes(remaining_s / 60);
    }
    return HoursMinutes(remaining_s, true);
}

}  // namespace orvane::services
