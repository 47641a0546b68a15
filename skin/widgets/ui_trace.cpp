/*
 * Writes diagnostic lines to standard error, switched on by an environment variable that is read
 * once and cached.
 */
#include "skin/widgets/ui_trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvane::skin {

bool UiTraceEnabled() {
    // Evaluated on the first call only, so later changes to the variable are ignored. Any value
    // other than exactly "1" leaves the trace off.
    static const bool enabled = [] {
        const char* value = std::getenv("ORVANE_TRACE_UI");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return enabled;
}

void UiTrace(const std::string& line) {
    if (!UiTraceEnabled()) {
        return;
    }
    std::string text = "UI " + line;
    // Line breaks become blanks, so each call gives exactly one line of output.
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace orvane::skin
