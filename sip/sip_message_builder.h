#pragma once
// Messages derived from a stored or received message: the plain responses, ACK, CANCEL, BYE and
// the 200 OK that answers an INVITE. Every one works on a parsed copy; the caller's texts are
// never changed.

#include <string>
#include <string_view>

#include "sip/compose_types.h"
#include "sip/sdp_body.h"

namespace orvane::sip {

enum class ResponseKind {
    kPlain,
    // The 200 OK to CANCEL and NOTIFY: Contact and Expires lines follow the request's headers.
    kWithContactAndExpires,
};

// The expiry written into the Contact and Expires lines of the 200 OK to CANCEL and NOTIFY.
// Neither request creates a binding, so the answer grants none.
inline constexpr int kResponseExpiresSeconds = 0;

class CSIPMessageBuilder final {
  public:
    explicit CSIPMessageBuilder(ComposerConfig config) : config_(std::move(config)) {}

    // status_line: "SIP/2.0 100 Trying", "SIP/2.0 180 Ringing", "SIP/2.0 200 OK",
    // "SIP/2.0 486 Busy Here", "SIP/2.0 487 Request Terminated", "SIP/2.0 488 Not Acceptable Here".
    ComposeResult ComposeResponse(std::string_view request, std::string_view status_line,
                                  ResponseKind kind, std::string* text) const;

    // ACK to a final response of an INVITE; the request-URI user is normally the response's To
    // user.
    ComposeResult ComposeAck(std::string_view final_response, std::string_view request_user,
                             std::string* text) const;

    // CANCEL of the stored, pending INVITE.
    ComposeResult ComposeCancel(std::string_view invite, std::string_view request_user,
                                std::string* text) const;

    // BYE from the stored final message, with its CSeq number plus 1. For an answered incoming
    // call the caller's From and To are exchanged (swap_from_to), and the caller's INVITE gives
    // the route: its Record-Route entries in order, then its Contact. Without an INVITE the
    // route is the final message's Record-Route reversed, then its Contact.
    ComposeResult ComposeBye(std::string_view final_message, std::string_view request_user,
                             bool swap_from_to, std::string* text,
                             std::string_view caller_invite = {}) const;

    // 200 OK to a received INVITE (a new call or a re-INVITE), carrying the SDP answer.
    ComposeResult ComposeInviteOk(std::string_view invite, const SdpOffer& answer,
                                  std::string* text) const;

    const ComposerConfig& config() const { return config_; }

  private:
    ComposeResult BuildRequest(osip_message_t* message, std::string_view method,
                               std::string_view version, std::string_view request_user) const;

    const ComposerConfig config_;
};

}  // namespace orvane::sip
