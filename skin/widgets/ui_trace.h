#pragma once
// A diagnostic trace of what the skinned windows show, for following the program from outside
// (scripts, end-to-end tests, support). With ORVANE_TRACE_UI=1 in the environment every skinned
// window writes one line to standard error when it is shown or hidden and when the text of one
// of its labels changes:
//
//   UI shown login_skin.ini window 0x400007 at 470 242 size 340 300
//   UI hidden login_skin.ini
//   UI label skin.ini Call_STATUS Online
//
// Texts are written as they are shown, with line breaks turned into blanks.
#include <string>

namespace orvane::skin {

// Read once from the environment.
bool UiTraceEnabled();
// Writes "UI " + line and flushes, when the trace is on.
void UiTrace(const std::string& line);

}  // namespace orvane::skin
