/*
 * Reads single fields out of a parsed osip message, turning every null part into an empty string
 * so callers need no checks below the message itself. The message pointer must not be null, but
 * its headers, URIs and bodies may be absent. Each function reads one header or URI member and
 * copies it out, so the result does not depend on the message's lifetime.
 */
#include "sip/message_fields.h"

namespace orvane::sip {
namespace {

// Building a std::string from a null pointer is undefined, hence the check.
std::string Text(const char* value) {
    return value != nullptr ? value : std::string();
}

// Shared by To and From, which libosip2 represents with the same type; a header without a URL
// reads as empty.
std::string UserOf(const osip_from_t* header) {
    return header != nullptr && header->url != nullptr ? Text(header->url->username)
                                                       : std::string();
}

}  // namespace

std::string CallIdOf(const osip_message_t* message) {
    // Only the number part before "@" is returned; the host part is ignored.
    return message->call_id != nullptr ? Text(message->call_id->number) : std::string();
}

std::string CSeqMethodOf(const osip_message_t* message) {
    return message->cseq != nullptr ? Text(message->cseq->method) : std::string();
}

std::string RequestUserOf(const osip_message_t* message) {
    return message->req_uri != nullptr ? Text(message->req_uri->username) : std::string();
}

std::string ToUserOf(const osip_message_t* message) {
    return UserOf(message->to);
}

std::string FromUserOf(const osip_message_t* message) {
    return UserOf(message->from);
}

std::string FromDisplayNameOf(const osip_message_t* message) {
    if (message->from == nullptr || message->from->displayname == nullptr) {
        return {};
    }
    std::string name = message->from->displayname;
    // The surrounding quotes are removed only when both are present. A quoted "Bob" gives Bob,
    // while a lone quote character of length one is kept.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
    }
    return name;
}

std::string HeaderValueOf(const osip_message_t* message, const char* name) {
    osip_header_t* header = nullptr;
    // The library does the name matching, and index 0 reads only the first header of that name.
    if (osip_message_header_get_byname(message, name, 0, &header) < 0 || header == nullptr) {
        return {};
    }
    return Text(header->hvalue);
}

bool HasHeader(const osip_message_t* message, const char* name) {
    osip_header_t* header = nullptr;
    // Only presence is tested, so a header with an empty value still counts.
    return osip_message_header_get_byname(message, name, 0, &header) >= 0 && header != nullptr;
}

std::string FirstBodyOf(const osip_message_t* message) {
    // The body's stored length is used rather than a terminator, so bytes after an embedded zero
    // are kept.
    auto* body = static_cast<osip_body_t*>(osip_list_get(&message->bodies, 0));
    if (body == nullptr || body->body == nullptr) {
        return {};
    }
    return std::string(body->body, body->length);
}

}  // namespace orvane::sip
