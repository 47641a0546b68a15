#pragma once
// Digest authentication (RFC 2617 without qop) for REGISTER and INVITE.

#include <osipparser2/osip_parser.h>

#include <optional>
#include <string>
#include <string_view>

namespace orvane::sip {

// A challenge's realm and nonce exactly as received, surrounding quotes included.
struct DigestChallenge {
    std::string realm;
    std::string nonce;
};

struct DigestCredentials {
    std::string user_id;
    std::string pin;
};

// The first WWW-Authenticate (401) or Proxy-Authenticate (407) challenge of a response.
std::optional<DigestChallenge> ReadDigestChallenge(std::string_view response_text);

// The received value without its first and last character.
std::string StripQuotes(std::string_view quoted);

// response = MD5(MD5(user:realm:pin) ":" nonce ":" MD5(method:uri)), lower-case hex.
std::string DigestResponse(const DigestCredentials& credentials, const DigestChallenge& challenge,
                           std::string_view method, std::string_view uri);

// Fills the parameters of a parsed Authorization or Proxy-Authorization header.
bool FillAuthorization(osip_authorization_t* header, const DigestCredentials& credentials,
                       const DigestChallenge& challenge, std::string_view method,
                       std::string_view uri);

}  // namespace orvane::sip
