#pragma once
// The SDP body of offers and answers, made from its template by token replacement.

#include <osipparser2/osip_parser.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "sip/compose_types.h"

namespace orvane::sip {

// Codec indexes: 0 G.723, 1 G.729, 2 PCMU, 3 PCMA.
inline constexpr int kCodecCount = 4;

struct SdpOffer {
    int codec_index = 0;
    int rtp_port = 0;
    std::string rtp_address;
    bool answer = false;  // an answer carries the one chosen codec
};

// Replaces the first occurrence of token by value. False, text untouched, when the token is
// absent or the result would not fit in capacity bytes with its terminator.
bool ReplaceToken(std::string& text, std::size_t capacity, std::string_view token,
                  std::string_view value);

// The m= payload list of a codec: its preference list, or the codec alone. Null for an index
// outside 0 to 3.
const char* PayloadList(int codec_index, bool single_codec);

// The SDP text for the offer or answer; kValueTooLong when a value does not fit.
ComposeResult ComposeSdpBody(const SdpOffer& offer, const ComposerConfig& config,
                             std::string* body);

// Replaces the message's first body by the generated SDP and sets Content-Length. A body of
// 1000 bytes or more does not fit the three-digit Content-Length and is refused.
ComposeResult ComposeSdp(osip_message_t* message, const SdpOffer& offer,
                         const ComposerConfig& config);

}  // namespace orvane::sip
