/*
 * Builds REGISTER and INVITE request texts from fixed templates. A template is chosen and parsed
 * with libosip2, its placeholder fields are overwritten in place with the engine's addresses and
 * the request's values, and the message is printed. Every value is checked first, so nothing is
 * composed when one is missing or does not fit, and on any failure the output text is left
 * untouched. A request answering a challenge also gets an Authorization or Proxy-Authorization
 * header filled through the digest functions. An INVITE gets its SDP offer added before printing.
 */
#include "sip/request_composer.h"

#include "sip/local_host.h"
#include "sip/osip_message.h"
#include "sip/sip_templates.h"

namespace orvane::sip {
namespace {

using templates::kHostCapacity;
using templates::kUserCapacity;

// Checks run in user, host, port order and stop at the first failure, so earlier fields may
// already have changed. The caller then discards the whole message.
bool OverwriteUri(osip_uri_t* uri, const std::string& user, const std::string& host,
                  const std::string& port) {
    return uri != nullptr && OverwriteField(uri->username, user) &&
           OverwriteField(uri->host, host) && OverwriteField(uri->port, port);
}

bool OverwriteVia(osip_message_t* message, const std::string& port) {
    osip_via_t* via = nullptr;
    // The first Via gets the local host text and the local SIP port.
    return osip_message_get_via(message, 0, &via) >= 0 &&
           OverwriteField(via->host, LOCAL_HOST_TEXT) && OverwriteField(via->port, port);
}

bool OverwriteCallId(osip_message_t* message, const std::string& call_id) {
    osip_call_id_t* header = osip_message_get_call_id(message);
    // The Call-ID number gets the given ID and its host gets the local host text, giving
    // number@host on the wire.
    return header != nullptr && OverwriteField(header->number, call_id) &&
           OverwriteField(header->host, LOCAL_HOST_TEXT);
}

osip_uri_t* ContactUri(osip_message_t* message) {
    osip_contact_t* contact = nullptr;
    // A negative result means the template has no Contact header. It is returned as a null URI,
    // which OverwriteUri and the INVITE path both reject.
    if (osip_message_get_contact(message, 0, &contact) < 0) {
        return nullptr;
    }
    return contact->url;
}

bool HasLineBreakOrQuote(const std::string& text) {
    // These characters would end a quoted header parameter or the header line itself.
    return text.find_first_of("\r\n\"") != std::string::npos;
}

ComposeResult CheckCredentials(const DigestCredentials* credentials,
                               const DigestChallenge* challenge) {
    // Once either pointer is given, both are needed, and an empty user ID cannot be authenticated.
    if (credentials == nullptr || challenge == nullptr || credentials->user_id.empty()) {
        return ComposeResult::kMissingValue;
    }
    // Realm and nonce are checked without their outer characters, since the quotes they arrived
    // with are written back unchanged.
    if (HasLineBreakOrQuote(credentials->user_id) ||
        HasLineBreakOrQuote(StripQuotes(challenge->realm)) ||
        HasLineBreakOrQuote(StripQuotes(challenge->nonce))) {
        return ComposeResult::kValueTooLong;
    }
    return ComposeResult::kOk;
}

// The engine's values, and the credentials when the request answers a challenge.
ComposeResult CheckSettings(const ComposerConfig& config, bool with_credentials,
                            const DigestCredentials* credentials,
                            const DigestChallenge* challenge) {
    const ComposeResult result = ValidateComposerConfig(config);
    // Without credentials, the configuration's result is final.
    if (result != ComposeResult::kOk || !with_credentials) {
        return result;
    }
    return CheckCredentials(credentials, challenge);
}

ComposeResult Print(osip_message_t* message, std::string* text) {
    std::optional<std::string> printed = PrintOsipMessage(message);
    if (!printed) {
        return ComposeResult::kPrintFailed;
    }
    // The printed text must leave room for a terminator in the request buffer, so a text of
    // exactly kRequestBufferSize characters is refused.
    if (printed->size() >= templates::kRequestBufferSize) {
        return ComposeResult::kValueTooLong;
    }
    *text = std::move(*printed);
    return ComposeResult::kOk;
}

}  // namespace

std::string BranchFor(const std::string& call_id, int invite_count) {
    // z9hG4bK is the RFC 3261 branch prefix. With call ID abc, count 0 gives z9hG4bKabc, and any
    // later count gives z9hG4bK-abc.
    return std::string("z9hG4bK") + (invite_count > 0 ? "-" : "") + call_id;
}

ComposeResult CRequestComposer::ComposeRegister(const RegisterRequest& request,
                                                std::string* text) const {
    // Setting either pointer selects the authorised templates, and CheckCredentials then requires
    // both to be set.
    const bool with_credentials = request.credentials != nullptr || request.challenge != nullptr;
    if (const ComposeResult result =
            CheckSettings(config_, with_credentials, request.credentials, request.challenge);
        result != ComposeResult::kOk) {
        return result;
    }
    if (request.number.empty() || request.call_id.empty()) {
        return ComposeResult::kMissingValue;
    }
    // CSeq must fit three digits, 0 to 999, and the number and Call-ID must fit their
    // placeholders' capacities. A negative expiry is refused.
    if (request.number.size() > kUserCapacity ||
        request.call_id.size() > templates::kRegisterCallIdCapacity || request.cseq < 0 ||
        request.cseq > 999 || request.expires < 0) {
        return ComposeResult::kValueTooLong;
    }

    // An expiry of 0 selects the unregister templates, which get no token substitution and no
    // Contact overwrite.
    const bool with_expiry = request.expires != 0;
    std::string source;
    if (with_credentials) {
        source = with_expiry ? templates::kRegisterWithAuthorizationWithExpiry
                             : templates::kRegisterWithAuthorizationUnregister;
    } else {
        source = with_expiry ? templates::kRegisterWithExpiry : templates::kRegisterUnregister;
    }
    if (with_expiry) {
        const std::size_t capacity = templates::kScratchBufferSize;
        // Tokens are replaced in the text before parsing, bounded by the scratch buffer size, and
        // a false result is reported as kValueTooLong.
        if (!ReplaceToken(source, capacity, "{EX_VALUE}", std::to_string(request.expires)) ||
            !ReplaceToken(source, capacity, "{NAT_TYPE}", std::to_string(request.nat_type))) {
            return ComposeResult::kValueTooLong;
        }
    }

    // A template that does not parse, for example after a substitution, ends composition here.
    OsipMessage message = ParseOsipMessage(source);
    if (!message) {
        return ComposeResult::kTemplateNotParsed;
    }
    const std::string proxy_port = std::to_string(config_.proxy_port);
    const std::string local_port = std::to_string(config_.local_sip_port);
    if (with_credentials) {
        osip_authorization_t* authorization = nullptr;
        // If the template lacks the header, authorization stays null and FillAuthorization's false
        // becomes kMissingHeader.
        osip_message_get_authorization(message.get(), 0, &authorization);
        if (!FillAuthorization(authorization, *request.credentials, *request.challenge, "REGISTER",
                               "sip:" + config_.proxy_host)) {
            return ComposeResult::kMissingHeader;
        }
    }
    osip_cseq_t* cseq = osip_message_get_cseq(message.get());
    // From gets the local SIP port and To gets the proxy port, both with the proxy host. Contact
    // carries the local host text with the proxy port.
    const bool overwritten =
        message->req_uri != nullptr && OverwriteField(message->req_uri->host, config_.proxy_host) &&
        OverwriteUri(osip_from_get_url(osip_message_get_from(message.get())), request.number,
                     config_.proxy_host, local_port) &&
        OverwriteUri(osip_to_get_url(osip_message_get_to(message.get())), request.number,
                     config_.proxy_host, proxy_port) &&
        OverwriteVia(message.get(), local_port) &&
        (!with_expiry ||
         OverwriteUri(ContactUri(message.get()), request.number, LOCAL_HOST_TEXT, proxy_port)) &&
        cseq != nullptr && OverwriteField(cseq->number, std::to_string(request.cseq)) &&
        OverwriteCallId(message.get(), request.call_id);
    if (!overwritten) {
        return ComposeResult::kValueTooLong;
    }
    return Print(message.get(), text);
}

ComposeResult CRequestComposer::ComposeInvite(const InviteRequest& request,
                                              std::string* text) const {
    const bool with_credentials = request.credentials != nullptr || request.challenge != nullptr;
    if (const ComposeResult result =
            CheckSettings(config_, with_credentials, request.credentials, request.challenge);
        result != ComposeResult::kOk) {
        return result;
    }
    const bool registered = !request.registered_number.empty();
    // A registered number is sent as the caller. Otherwise the account's user ID is sent, and the
    // call goes out anonymously below.
    const std::string& from_user = registered ? request.registered_number : request.account_user_id;
    if (request.dialled_number.empty() || request.call_id.empty() || from_user.empty()) {
        return ComposeResult::kMissingValue;
    }
    if (request.dialled_number.size() > kUserCapacity || from_user.size() > kUserCapacity ||
        request.call_id.size() > templates::kInviteCallIdCapacity ||
        HasLineBreakOrQuote(request.call_id) || request.call_id.find(' ') != std::string::npos) {
        return ComposeResult::kValueTooLong;
    }

    OsipMessage message = ParseOsipMessage(
        with_credentials ? templates::kInviteWithProxyAuthorization : templates::kInvite);
    if (!message) {
        return ComposeResult::kTemplateNotParsed;
    }
    const std::string proxy_port = std::to_string(config_.proxy_port);
    const std::string local_port = std::to_string(config_.local_sip_port);
    if (with_credentials) {
        osip_proxy_authorization_t* authorization = nullptr;
        osip_message_get_proxy_authorization(message.get(), 0, &authorization);
        const std::string uri = "sip:" + request.dialled_number + "@" + config_.proxy_host + ":" +
                                proxy_port + ";user=phone";
        if (!FillAuthorization(authorization, *request.credentials, *request.challenge, "INVITE",
                               uri)) {
            return ComposeResult::kMissingHeader;
        }
    }

    osip_from_t* from = osip_message_get_from(message.get());
    osip_via_t* via = nullptr;
    osip_message_get_via(message.get(), 0, &via);
    osip_uri_t* contact = ContactUri(message.get());
    // These three headers are edited outside OverwriteUri below, so their absence is caught here
    // as kMissingHeader.
    if (from == nullptr || via == nullptr || contact == nullptr) {
        return ComposeResult::kMissingHeader;
    }
    // The From tag is the Call-ID itself.
    osip_from_set_tag(from, osip_strdup(request.call_id.c_str()));
    if (!registered) {
        // An unregistered call shows Anonymous, and its Contact user is freed and cleared, so the
        // Contact prints with host and port only.
        osip_from_set_displayname(from, osip_strdup("Anonymous"));
        osip_free(contact->username);
        contact->username = nullptr;
    } else if (!OverwriteField(contact->username, from_user)) {
        return ComposeResult::kValueTooLong;
    }
    // The branch comes from the Call-ID and the INVITE count, so a later INVITE of the same call
    // gets a branch different from the first.
    osip_via_set_branch(via, osip_strdup(BranchFor(request.call_id, request.invite_count).c_str()));

    const bool overwritten =
        OverwriteUri(message->req_uri, request.dialled_number, config_.proxy_host, proxy_port) &&
        OverwriteUri(from->url, from_user, config_.proxy_host, proxy_port) &&
        OverwriteUri(osip_to_get_url(osip_message_get_to(message.get())), request.dialled_number,
                     config_.proxy_host, proxy_port) &&
        OverwriteVia(message.get(), local_port) && OverwriteField(contact->host, LOCAL_HOST_TEXT) &&
        OverwriteField(contact->port, local_port) &&
        OverwriteCallId(message.get(), request.call_id);
    if (!overwritten) {
        return ComposeResult::kValueTooLong;
    }
    SdpOffer offer = request.sdp;
    // The SDP is always composed as an offer, whatever the caller's flag says.
    offer.answer = false;
    if (const ComposeResult result = ComposeSdp(message.get(), offer, config_);
        result != ComposeResult::kOk) {
        return result;
    }
    return Print(message.get(), text);
}

}  // namespace orvane::sip
