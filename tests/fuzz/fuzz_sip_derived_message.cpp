// Received SIP messages are the source of responses, ACKs, BYEs and the 200 OK to an INVITE.

#include <cstddef>
#include <cstdint>
#include <string>

#include "sip/sip_message_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::sip;
    ComposerConfig config;
    config.proxy_host = "10.0.0.1";
    const CSIPMessageBuilder builder(config);
    const std::string received(reinterpret_cast<const char*>(data), size);
    std::string text;
    builder.ComposeResponse(received, "SIP/2.0 180 Ringing", ResponseKind::kWithContactAndExpires,
                            &text);
    builder.ComposeAck(received, "100", &text);
    builder.ComposeCancel(received, "100", &text);
    builder.ComposeBye(received, "100", true, &text);
    builder.ComposeInviteOk(received, {1, 16000, "192.168.1.100", true}, &text);
    return 0;
}
