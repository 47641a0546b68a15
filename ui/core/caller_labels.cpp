/*
 * Replaces the SIP engine's placeholder texts for missing caller details with words looked up
 * through `text`, leaving every other value as given.
 */
#include "ui/core/caller_labels.h"

namespace orvane::ui {

CallerLabels MakeCallerLabels(const CallerTexts& caller,
                              const std::function<std::string(const std::string&)>& text) {
    CallerLabels labels{caller.displayName, caller.callerNumber, caller.calledNumber};
    if (caller.displayName == "Unknown Name") {
        labels.displayName = text("UNKNOWN_DISPLAYNAME_LABEL");
    }
    const std::string& ani = caller.callerNumber;
    // Anonymous with or without quotes, or Unknown Number, all count as a hidden caller ID.
    if (ani == "Unknown Number" || ani == "Anonymous" || ani == "\"Anonymous\"") {
        labels.callerNumber = text("UNKNOWN_CALLERID_LABEL");
    }
    if (caller.calledNumber == "Unknown Number") {
        labels.calledNumber = text("UNKNOWN_NUMBER_LABEL");
    }
    return labels;
}

}  // namespace orvane::ui
