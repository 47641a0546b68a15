/*
 * Builds the SDP body by replacing tokens in a template, using the ptime template only for G.723,
 * and checks every value and the result against fixed capacities before anything is kept.
 * ComposeSdp then parses that text into a libosip2 body, puts it in place of the message's first
 * body and sets Content-Length from its size.
 */
#include "sip/sdp_body.h"

#include "sip/sip_templates.h"

namespace orvane::sip {
namespace {

struct PayloadLists {
    const char* preference;
    const char* single;
};

// Indexed by codec: the preference list puts the chosen payload first, followed by the others; the
// single list holds only the chosen payload.
constexpr PayloadLists kPayloadLists[kCodecCount] = {
    {"4 18 0 8", "4"},
    {"18 4 0 8", "18"},
    {"0 18 4 8", "0"},
    {"8 0 18 4", "8"},
};

constexpr int kG723 = 0;
// The RTP address comes from NAT discovery or is the local host text.
constexpr std::size_t kRtpAddressCapacity = 24;
// Content-Length of a composed message holds three digits.
constexpr std::size_t kMaxBodySize = 1000;

}  // namespace

bool ReplaceToken(std::string& text, std::size_t capacity, std::string_view token,
                  std::string_view value) {
    const std::size_t at = text.find(token);
    // The new size must stay below capacity, leaving room for a terminator: text of 100 bytes,
    // token "{RTP_PORT}" (10) and value "5004" (4) gives 94, which fits only when capacity is
    // above 94.
    if (at == std::string::npos || text.size() - token.size() + value.size() >= capacity) {
        return false;
    }
    text.replace(at, token.size(), value);
    return true;
}

const char* PayloadList(int codec_index, bool single_codec) {
    if (codec_index < 0 || codec_index >= kCodecCount) {
        return nullptr;
    }
    const PayloadLists& lists = kPayloadLists[codec_index];
    return single_codec ? lists.single : lists.preference;
}

ComposeResult ComposeSdpBody(const SdpOffer& offer, const ComposerConfig& config,
                             std::string* body) {
    // Only one codec is offered when the configuration asks for the selected codec alone, or when
    // the body is an answer.
    const char* payloads =
        PayloadList(offer.codec_index, config.only_selected_codec || offer.answer);
    if (payloads == nullptr || offer.rtp_address.empty()) {
        return ComposeResult::kMissingValue;
    }
    // Port must be 0 to 65535 and ptime at most three digits; a negative value is refused as well.
    if (offer.rtp_address.size() > kRtpAddressCapacity || offer.rtp_port < 0 ||
        offer.rtp_port > 65535 || config.ptime < 0 || config.ptime > 999) {
        return ComposeResult::kValueTooLong;
    }
    const bool g723 = offer.codec_index == kG723;
    std::string text = g723 ? templates::kSdpWithPtime : templates::kSdp;
    const std::size_t capacity = templates::kScratchBufferSize;
    // Each call fills only the first occurrence, so the address goes in twice and both
    // replacements must succeed.
    bool replaced = ReplaceToken(text, capacity, "{RTP_PORT}", std::to_string(offer.rtp_port)) &&
                    ReplaceToken(text, capacity, "{RTP_IP}", offer.rtp_address) &&
                    ReplaceToken(text, capacity, "{RTP_IP}", offer.rtp_address);
    if (replaced && g723) {
        replaced = ReplaceToken(text, capacity, "{PTIME}", std::to_string(config.ptime));
    }
    replaced = replaced && ReplaceToken(text, capacity, "{CODEC_LIST}", payloads);
    // A missing token also lands here, reported as kValueTooLong like a value that does not fit.
    if (!replaced || text.size() >= templates::kSdpBufferSize) {
        return ComposeResult::kValueTooLong;
    }
    *body = std::move(text);
    return ComposeResult::kOk;
}

ComposeResult ComposeSdp(osip_message_t* message, const SdpOffer& offer,
                         const ComposerConfig& config) {
    std::string body;
    if (const ComposeResult result = ComposeSdpBody(offer, config, &body);
        result != ComposeResult::kOk) {
        return result;
    }
    if (body.size() >= kMaxBodySize) {
        return ComposeResult::kValueTooLong;
    }
    osip_body_t* sdp = nullptr;
    if (osip_body_init(&sdp) != OSIP_SUCCESS) {
        return ComposeResult::kPrintFailed;
    }
    if (osip_body_parse(sdp, body.data(), body.size()) != OSIP_SUCCESS) {
        osip_body_free(sdp);
        return ComposeResult::kPrintFailed;
    }
    // The replaced body is unlinked before it is freed; the new one goes in at position 0, so it
    // becomes the first body.
    if (osip_list_size(&message->bodies) > 0) {
        auto* old = static_cast<osip_body_t*>(osip_list_get(&message->bodies, 0));
        osip_list_remove(&message->bodies, 0);
        osip_body_free(old);
    }
    osip_list_add(&message->bodies, sdp, 0);
    // The old header is released so that the length set next describes the new body.
    osip_content_length_free(message->content_length);
    message->content_length = nullptr;
    if (osip_message_set_content_length(message, std::to_string(body.size()).c_str()) !=
        OSIP_SUCCESS) {
        return ComposeResult::kPrintFailed;
    }
    return ComposeResult::kOk;
}

}  // namespace orvane::sip
