#pragma once
// Values shared by the SIP message composers: their result codes and the engine's addresses.

#include <string>
#include <string_view>

namespace orvane::sip {

enum class ComposeResult {
    kOk = 0,
    kTemplateNotParsed = 1,
    kMissingValue = 2,
    // A value longer than its field's capacity, or not of the field's form; nothing composed.
    kValueTooLong = 3,
    kMissingHeader = 4,
    kNoBody = 5,
    kPrintFailed = 6,
};

const char* ComposeResultText(ComposeResult result);

// The engine's addresses as the composers write them.
struct ComposerConfig {
    std::string proxy_host;  // dotted IPv4 address
    int proxy_port = 5060;
    int local_sip_port = 5060;
    int ptime = 30;  // SDP "a=ptime:" for G.723
    bool only_selected_codec = false;
};

// kOk when every value fits the fields it is written into.
ComposeResult ValidateComposerConfig(const ComposerConfig& config);

bool IsDottedIpv4(std::string_view text);

// Copies value over a placeholder of a parsed template: the placeholder's length is the field's
// capacity. False, field untouched, when the field is missing or the value does not fit.
bool OverwriteField(char* field, std::string_view value);

}  // namespace orvane::sip
