#pragma once
// The three texts of the incoming-call dialog, with the placeholders the SIP engine fills in for
// missing caller details replaced by the language's own words.
#include <functional>
#include <string>

#include "ui/core/phone_ports.h"

namespace orvane::ui {

struct CallerLabels {
    std::string displayName;   // label "DISPLAYNAME"
    std::string callerNumber;  // label "ANI"
    std::string calledNumber;  // label "DID"
};

CallerLabels MakeCallerLabels(const CallerTexts& caller,
                              const std::function<std::string(const std::string&)>& text);

}  // namespace orvane::ui
