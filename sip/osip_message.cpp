/*
 * Owns libosip2 messages through unique_ptr, parses and prints them, and copies strings into
 * memory the library allocates. Every new or parsed message first passes through a one-time parser
 * initialisation that also silences the library's tracing. Strings placed into message members go
 * through OsipCopy, so the library frees them together with the message.
 */
#include "sip/osip_message.h"

#include <osipparser2/osip_port.h>

#include <cstdarg>
#include <mutex>

namespace orvane::sip {
namespace {

void DiscardTrace(const char*, int, osip_trace_level_t, const char*, va_list) {}

void InitialiseParser() {
    // call_once runs parser_init exactly once, even when several threads create their first
    // messages at the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        parser_init();
        // The library traces findings (such as a space after the final empty line) to standard
        // output, which the console uses for its own lines.
        osip_trace_initialize_func(TRACE_LEVEL0, DiscardTrace);
        // Disabling every level from TRACE_LEVEL0 up to END_TRACE_LEVEL stops output, whatever
        // trace function is installed.
        for (int level = TRACE_LEVEL0; level < END_TRACE_LEVEL; ++level) {
            osip_trace_disable_level(static_cast<osip_trace_level_t>(level));
        }
    });
}

}  // namespace

OsipMessage NewOsipMessage() {
    InitialiseParser();
    osip_message_t* message = nullptr;
    if (osip_message_init(&message) != OSIP_SUCCESS) {
        return nullptr;
    }
    return OsipMessage(message);
}

OsipMessage ParseOsipMessage(std::string_view text) {
    OsipMessage message = NewOsipMessage();
    // Empty text is refused before parsing, and the fresh message is freed on return.
    if (!message || text.empty()) {
        return nullptr;
    }
    if (osip_message_parse(message.get(), text.data(), text.size()) != OSIP_SUCCESS) {
        return nullptr;
    }
    return message;
}

std::optional<std::string> PrintOsipMessage(osip_message_t* message) {
    // Marks the message as modified so that printing rebuilds it from its fields, which
    // OverwriteField edits in place, rather than from text kept by the parser.
    osip_message_force_update(message);
    char* text = nullptr;
    size_t length = 0;
    if (osip_message_to_str(message, &text, &length) != OSIP_SUCCESS || text == nullptr) {
        return std::nullopt;
    }
    std::string printed(text, length);
    // The printed text was allocated by the library, so it is copied into a std::string and then
    // released with osip_free.
    osip_free(text);
    return printed;
}

char* OsipCopy(std::string_view value) {
    // The extra byte holds the terminator that osip_strncpy writes after the copied characters.
    auto* copy = static_cast<char*>(osip_malloc(value.size() + 1));
    if (copy != nullptr) {
        osip_strncpy(copy, value.data(), value.size());
    }
    return copy;
}

void ReplaceOsipString(char** member, std::string_view value) {
    // When the copy cannot be allocated, the member is left null, which callers such as
    // FillAuthorization test for.
    osip_free(*member);
    *member = OsipCopy(value);
}

}  // namespace orvane::sip
