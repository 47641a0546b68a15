#pragma once
// REGISTER and INVITE, made from their fixed templates: the template is parsed by libosip2,
// chosen fields are overwritten within their placeholders' capacity, and the message is printed
// back. Values that do not fit are refused before anything is composed.

#include <string>

#include "sip/compose_types.h"
#include "sip/digest_auth.h"
#include "sip/sdp_body.h"

namespace orvane::sip {

struct RegisterRequest {
    std::string number;
    int expires = 300;    // 0 unregisters ("Contact: *")
    std::string call_id;  // the registration's MD5 number, without host
    int cseq = 1;
    int nat_type = 5;
    // Both set for a REGISTER answering a 401 challenge.
    const DigestCredentials* credentials = nullptr;
    const DigestChallenge* challenge = nullptr;
};

struct InviteRequest {
    std::string dialled_number;
    std::string call_id;            // the call's MD5 number, without host
    int invite_count = 0;           // INVITEs already composed for this leg (branch rule)
    std::string registered_number;  // first registration's number; empty without registration
    std::string account_user_id;
    SdpOffer sdp;
    // Both set for an INVITE answering a 407 challenge.
    const DigestCredentials* credentials = nullptr;
    const DigestChallenge* challenge = nullptr;
};

// "z9hG4bK" and the Call-ID, with a hyphen between them from the leg's second INVITE on.
std::string BranchFor(const std::string& call_id, int invite_count);

class CRequestComposer final {
  public:
    explicit CRequestComposer(ComposerConfig config) : config_(std::move(config)) {}

    ComposeResult ComposeRegister(const RegisterRequest& request, std::string* text) const;
    ComposeResult ComposeInvite(const InviteRequest& request, std::string* text) const;

    const ComposerConfig& config() const { return config_; }

  private:
    const ComposerConfig config_;
};

}  // namespace orvane::sip
