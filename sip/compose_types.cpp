/*
 * Gives each composer result code its text and checks values before the composers write them into
 * template fields. It checks the engine configuration as a whole, a dotted IPv4 host, and a single
 * value against the length of a placeholder.
 */
#include "sip/compose_types.h"

#include <arpa/inet.h>

#include <cstring>

#include "sip/sip_templates.h"

namespace orvane::sip {

// Every enumerator has its own case, so the text after the switch is reached only by a value cast
// from an integer outside the enumeration.
const char* ComposeResultText(ComposeResult result) {
    switch (result) {
        case ComposeResult::kOk:
            return "composed";
        case ComposeResult::kTemplateNotParsed:
            return "template or stored message does not parse";
        case ComposeResult::kMissingValue:
            return "a required value is missing";
        case ComposeResult::kValueTooLong:
            return "a value does not fit its field";
        case ComposeResult::kMissingHeader:
            return "a required header is missing";
        case ComposeResult::kNoBody:
            return "the message has no body";
        case ComposeResult::kPrintFailed:
            return "the message cannot be printed";
    }
    return "unknown";
}

bool IsDottedIpv4(std::string_view text) {
    // An empty text, or one longer than a template host field, is rejected before inet_pton runs;
    // a host name fails too, because only the dotted AF_INET form parses.
    if (text.empty() || text.size() > templates::kHostCapacity) {
        return false;
    }
    in_addr address{};
    return inet_pton(AF_INET, std::string(text).c_str(), &address) == 1;
}

ComposeResult ValidateComposerConfig(const ComposerConfig& config) {
    if (config.proxy_host.empty()) {
        return ComposeResult::kMissingValue;
    }
    if (!IsDottedIpv4(config.proxy_host)) {
        // A host that is not dotted IPv4 is reported as kValueTooLong, the code that also covers a
        // value not of its field's form.
        return ComposeResult::kValueTooLong;
    }
    const bool ports_fit = config.proxy_port > 0 && config.proxy_port <= 65535 &&
                           config.local_sip_port > 0 && config.local_sip_port <= 65535;
    // A port of 0 or above 65535 is refused, and ptime must fit three digits, 0 to 999.
    if (!ports_fit || config.ptime < 0 || config.ptime > 999) {
        return ComposeResult::kValueTooLong;
    }
    return ComposeResult::kOk;
}

bool OverwriteField(char* field, std::string_view value) {
    // The placeholder's current length is its capacity. With a four-character placeholder, "12345"
    // is refused, while "12" is written followed by a terminator, which shortens the field.
    if (field == nullptr || value.size() > std::strlen(field)) {
        return false;
    }
    std::memcpy(field, value.data(), value.size());
    field[value.size()] = '\0';
    return true;
}

}  // namespace orvane::sip
