#pragma once
// The texts of the call timers: durations counted up, remaining time counted down, in the
// format the main window's display mode selects.

#include <cstdint>
#include <string>

namespace orvane::services {

// The format selector of CALL_TIMER for display mode d: d mod 6, where 0 counts as 6.
int32_t MainTimerSelector(int32_t display_mode);
// The selector of CALL_TIMER_2 (call-cost mode 7): d div 6 + 1, or d div 6 when d mod 6 is 0.
int32_t SecondTimerSelector(int32_t display_mode);

// A duration counted up. Selectors 4 to 6 show the started minute. In call-cost mode 5 the
// minute format shows the minutes used and the minutes allowed at the start.
std::string FormatCountUp(int32_t duration_s, int32_t selector, int32_t cost_mode,
                          int32_t allowed_s);
// Remaining time counted down. Selector 2 shows the started minute. In call-cost mode 6 the
// minute format shows the minutes remaining and the minutes allowed at the start.
std::string FormatCountDown(int32_t remaining_s, int32_t selector, int32_t cost_mode,
                            int32_t allowed_s);
// The remaining time as first shown, by the display mode itself: 1 hours (mod 24), minutes,
// seconds; 3 total minutes; any other hours and minutes.
std::string FormatInitialRemaining(int32_t remaining_s, int32_t display_mode);

}  // namespace orvane::services
