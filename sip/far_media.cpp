#include "sip/far_media.h"

#include <osipparser2/sdp_message.h>

#include <charconv>
#include <memory>
#include <string_view>

namespace orvane::sip {
namespace {

struct SdpDeleter {
    void operator()(sdp_message_t* sdp) const { sdp_message_free(sdp); }
};

std::optional<int> ParseNumber(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    const std::string_view view(text);
    int value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<FarMedia> ReadFarMedia(osip_message_t* message) {
    osip_body_t* body = nullptr;
    if (message == nullptr || osip_message_get_body(message, 0, &body) != OSIP_SUCCESS ||
        body == nullptr || body->body == nullptr) {
        return std::nullopt;
    }
    sdp_message_t* raw = nullptr;
    if (sdp_message_init(&raw) != 0) {
        return std::nullopt;
    }
    std::unique_ptr<sdp_message_t, SdpDeleter> sdp(raw);
    // The library's SDP parser reads past the end of a text whose last line does not end with
    // CR LF (and the body is not always terminated): parse a copy that ends with CR LF.
    std::string text(body->body, body->length);
    if (!text.ends_with("\r\n")) {
        text += "\r\n";
    }
    if (sdp_message_parse(sdp.get(), text.c_str()) != 0) {
        return std::nullopt;
    }
    FarMedia media;
    // The session-level connection, or the first media's own.
    const char* address = sdp_message_c_addr_get(sdp.get(), -1, 0);
    if (address == nullptr) {
        address = sdp_message_c_addr_get(sdp.get(), 0, 0);
    }
    const std::optional<int> port = ParseNumber(sdp_message_m_port_get(sdp.get(), 0));
    if (address == nullptr || !port || *port <= 0 || *port > 65535) {
        return std::nullopt;
    }
    media.address = address;
    media.port = *port;
    for (int i = 0;; ++i) {
        const char* payload = sdp_message_m_payload_get(sdp.get(), 0, i);
        if (payload == nullptr) {
            break;
        }
        if (const std::optional<int> number = ParseNumber(payload)) {
            media.payloads.push_back(*number);
        }
    }
    if (media.payloads.empty()) {
        return std::nullopt;
    }
    return media;
}

}  // namespace orvane::sip
