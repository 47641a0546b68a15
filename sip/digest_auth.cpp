/*
 * Reads a digest challenge from a 401 or 407 response and computes the MD5 response for given
 * credentials, method and URI. It then writes these values into a parsed authorization header. The
 * challenge keeps its realm and nonce with their quotes: the hash uses them stripped, while the
 * header receives them as they arrived. The user name, URI and response are quoted here before
 * they are stored.
 */
#include "sip/digest_auth.h"

#include "sip/md5.h"
#include "sip/osip_message.h"

namespace orvane::sip {
namespace {

// Wraps the text in double quotes, as header parameters are written; no escaping is done.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted.append(text).push_back('"');
    return quoted;
}

}  // namespace

std::optional<DigestChallenge> ReadDigestChallenge(std::string_view response_text) {
    OsipMessage response = ParseOsipMessage(response_text);
    if (!response) {
        return std::nullopt;
    }
    osip_www_authenticate_t* challenge = nullptr;
    // A negative result means there is no WWW-Authenticate header, so the Proxy-Authenticate
    // header of a 407 is tried next. When neither exists, challenge stays null.
    if (osip_message_get_www_authenticate(response.get(), 0, &challenge) < 0) {
        osip_message_get_proxy_authenticate(response.get(), 0, &challenge);
    }
    if (challenge == nullptr || challenge->realm == nullptr || challenge->nonce == nullptr) {
        return std::nullopt;
    }
    // The realm and nonce are copied with their quotes, as the library stores them.
    return DigestChallenge{challenge->realm, challenge->nonce};
}

std::string StripQuotes(std::string_view quoted) {
    // Below two characters nothing lies between the ends, so the result is empty. The removed
    // characters are not checked to be quotes: abc becomes b.
    if (quoted.size() < 2) {
        return {};
    }
    return std::string(quoted.substr(1, quoted.size() - 2));
}

std::string DigestResponse(const DigestCredentials& credentials, const DigestChallenge& challenge,
                           std::string_view method, std::string_view uri) {
    const std::string realm = StripQuotes(challenge.realm);
    const std::string nonce = StripQuotes(challenge.nonce);
    // HA1 binds user, realm and PIN, and HA2 binds method and URI. With no qop, the final hash
    // joins them through the nonce alone.
    const std::string ha1 = CMD5::Digest(credentials.user_id + ":" + realm + ":" + credentials.pin);
    const std::string ha2 = CMD5::Digest(std::string(method) + ":" + std::string(uri));
    return CMD5::Digest(ha1 + ":" + nonce + ":" + ha2);
}

bool FillAuthorization(osip_authorization_t* header, const DigestCredentials& credentials,
                       const DigestChallenge& challenge, std::string_view method,
                       std::string_view uri) {
    if (header == nullptr) {
        return false;
    }
    // Each member is freed and replaced by a fresh copy in library-allocated memory.
    ReplaceOsipString(&header->username, Quoted(credentials.user_id));
    ReplaceOsipString(&header->realm, challenge.realm);
    ReplaceOsipString(&header->nonce, challenge.nonce);
    ReplaceOsipString(&header->uri, Quoted(uri));
    ReplaceOsipString(&header->response,
                      Quoted(DigestResponse(credentials, challenge, method, uri)));
    // A null member means its copy could not be allocated, so false reports a header left
    // incomplete.
    return header->username != nullptr && header->realm != nullptr && header->nonce != nullptr &&
           header->uri != nullptr && header->response != nullptr;
}

}  // namespace orvane::sip
