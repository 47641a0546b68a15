/*
 * Builds SIP requests and responses by parsing a stored or received message with oSIP, copying the
 * dialog's headers into a fresh message and printing the result. Each helper in the anonymous
 * namespace copies one group of headers and returns false on failure, and the Compose methods turn
 * that into ComposeResult::kMissingHeader. BuildRequest adds the request line after the headers,
 * pointing at the configured proxy, and Finish prints the message. ComposeResponse works
 * differently: it writes the response text line by line from the parsed request's headers.
 */
#include "sip/sip_message_builder.h"

#include "sip/local_host.h"
#include "sip/md5.h"
#include "sip/osip_message.h"

namespace orvane::sip {
namespace {

// From, To, Call-ID, Content-Length and every Via, as the dialog's requests and responses share.
bool CopyDialogHeaders(const osip_message_t* source, osip_message_t* target) {
    // Without From, To, Call-ID and at least one Via the message cannot belong to a dialog, so
    // nothing is copied.
    if (source->from == nullptr || source->to == nullptr || source->call_id == nullptr ||
        osip_list_size(&source->vias) == 0) {
        return false;
    }
    if (osip_from_clone(source->from, &target->from) != OSIP_SUCCESS ||
        osip_to_clone(source->to, &target->to) != OSIP_SUCCESS ||
        osip_call_id_clone(source->call_id, &target->call_id) != OSIP_SUCCESS) {
        return false;
    }
    // Content-Length is optional: a source without one still copies, and the target then has none.
    if (source->content_length != nullptr &&
        osip_content_length_clone(source->content_length, &target->content_length) !=
            OSIP_SUCCESS) {
        return false;
    }
    // osip_via_clone is cast to the generic clone signature that osip_list_clone takes; the copied
    // Vias keep their order.
    return osip_list_clone(&source->vias, &target->vias,
                           reinterpret_cast<int (*)(void*, void**)>(&osip_via_clone)) ==
           OSIP_SUCCESS;
}

// The source's CSeq with a new method and, when number is not empty, a new number.
bool CopyCSeq(const osip_message_t* source, osip_message_t* target, std::string_view method,
              std::string_view number = {}) {
    // The CSeq is cloned whole, then its method and, when given, its number are overwritten; e.g.
    // "101 INVITE" becomes "101 ACK", or "102 BYE" when number is "102".
    if (source->cseq == nullptr || osip_cseq_clone(source->cseq, &target->cseq) != OSIP_SUCCESS) {
        return false;
    }
    ReplaceOsipString(&target->cseq->method, method);
    if (!number.empty()) {
        ReplaceOsipString(&target->cseq->number, number);
    }
    // Refuses a CSeq that is left without a method or a number after the replacements.
    return target->cseq->method != nullptr && target->cseq->number != nullptr;
}

// Takes osip_from_t because oSIP declares its Contact, Route and Record-Route headers as that same
// type, so this one helper clones all of them; -1 appends the copy at the end of list.
bool AppendClone(const osip_from_t* header, osip_list_t* list) {
    osip_from_t* copy = nullptr;
    if (osip_from_clone(header, &copy) != OSIP_SUCCESS) {
        return false;
    }
    osip_list_add(list, copy, -1);
    return true;
}

bool CopyRecordRoutes(const osip_message_t* source, osip_message_t* target) {
    for (int i = 0; i < osip_list_size(&source->record_routes); ++i) {
        auto* entry = static_cast<osip_record_route_t*>(osip_list_get(&source->record_routes, i));
        if (!AppendClone(entry, &target->record_routes)) {
            return false;
        }
    }
    return true;
}

// Null when the message has no Contact, since osip_list_get returns null past the end of the list.
osip_contact_t* FirstContact(const osip_message_t* message) {
    return static_cast<osip_contact_t*>(osip_list_get(&message->contacts, 0));
}

// Record-Route entries in reverse order as Route entries, then the first Contact.
bool RouteBackThrough(const osip_message_t* source, osip_message_t* target) {
    // Walks backwards, so Record-Route A, B, C becomes Route C, B, A.
    for (int i = osip_list_size(&source->record_routes) - 1; i >= 0; --i) {
        auto* entry = static_cast<osip_record_route_t*>(osip_list_get(&source->record_routes, i));
        if (!AppendClone(entry, &target->routes)) {
            return false;
        }
    }
    const osip_contact_t* contact = FirstContact(source);
    // A missing Contact is not an error; the route then ends with the last Record-Route entry.
    return contact == nullptr || AppendClone(contact, &target->routes);
}

// The callee's route set: Record-Route entries in their order, then the caller's first Contact
// (the remote target, where the last proxy delivers the request).
bool RouteTowardsCaller(const osip_message_t* invite, osip_message_t* target) {
    for (int i = 0; i < osip_list_size(&invite->record_routes); ++i) {
        auto* entry = static_cast<osip_record_route_t*>(osip_list_get(&invite->record_routes, i));
        if (!AppendClone(entry, &target->routes)) {
            return false;
        }
    }
    const osip_contact_t* contact = FirstContact(invite);
    return contact == nullptr || AppendClone(contact, &target->routes);
}

// The answering side's tag on the To of a 2xx to an INVITE that has none. Proxies and peers
// tell the requests inside a dialog by it: without it the caller's ACK and BYE were taken for
// new requests and refused. Made from the Call-ID, so every 200 OK of a call carries the same.
bool AddOwnToTag(osip_message_t* message) {
    // A To that already has a tag keeps it, so a repeated 200 OK for the same INVITE keeps the
    // same tag.
    osip_generic_param_t* tag = nullptr;
    if (osip_generic_param_get_byname(&message->to->gen_params, const_cast<char*>("tag"), &tag) ==
            OSIP_SUCCESS &&
        tag != nullptr) {
        return true;
    }
    char* call_id = nullptr;
    if (osip_call_id_to_str(message->call_id, &call_id) != OSIP_SUCCESS || call_id == nullptr) {
        return false;
    }
    // The tag is the first 16 characters of CMD5::Digest of the printed Call-ID, freed once the
    // digest is taken.
    const std::string value = CMD5::Digest(call_id).substr(0, 16);
    osip_free(call_id);
    return osip_to_set_tag(message->to, osip_strdup(value.c_str())) == OSIP_SUCCESS;
}

// text is written only when printing succeeds; on failure it keeps what it held before.
ComposeResult Finish(osip_message_t* message, std::string* text) {
    std::optional<std::string> printed = PrintOsipMessage(message);
    if (!printed) {
        return ComposeResult::kPrintFailed;
    }
    *text = std::move(*printed);
    return ComposeResult::kOk;
}

// A CR or LF in the status line would end that line early and turn the rest into a header line.
bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// ToString is a template argument, so one helper prints Via, To, From, Call-ID and CSeq. name
// carries its own ": ". A null header or a failed print returns false before text is touched.
template <typename Header, int (*ToString)(const Header*, char**)>
bool AppendHeaderLine(std::string& text, std::string_view name, const Header* header) {
    char* value = nullptr;
    if (header == nullptr || ToString(header, &value) != OSIP_SUCCESS || value == nullptr) {
        return false;
    }
    text.append(name).append(value).append("\r\n");
    osip_free(value);
    return true;
}

}  // namespace

ComposeResult CSIPMessageBuilder::BuildRequest(osip_message_t* message, std::string_view method,
                                               std::string_view version,
                                               std::string_view request_user) const {
    if (const ComposeResult result = ValidateComposerConfig(config_);
        result != ComposeResult::kOk) {
        return result;
    }
    // An empty user would leave the URI without a user part, so it is refused as kMissingValue.
    if (request_user.empty()) {
        return ComposeResult::kMissingValue;
    }
    osip_uri_t* uri = nullptr;
    if (osip_uri_init(&uri) != OSIP_SUCCESS) {
        return ComposeResult::kPrintFailed;
    }
    // The request-URI becomes sip:request_user@proxy_host:proxy_port; the message takes ownership
    // of uri.
    osip_uri_set_scheme(uri, osip_strdup("sip"));
    osip_uri_set_username(uri, OsipCopy(request_user));
    osip_uri_set_host(uri, osip_strdup(config_.proxy_host.c_str()));
    osip_uri_set_port(uri, osip_strdup(std::to_string(config_.proxy_port).c_str()));
    osip_message_set_uri(message, uri);
    osip_message_set_method(message, OsipCopy(method));
    osip_message_set_version(message, OsipCopy(version));
    return ComposeResult::kOk;
}

// The status line is followed by every Via in order, then To, From, Call-ID and CSeq, the optional
// Contact and Expires lines, and an empty body. The To is copied unchanged, so no tag is added
// here.
ComposeResult CSIPMessageBuilder::ComposeResponse(std::string_view request,
                                                  std::string_view status_line, ResponseKind kind,
                                                  std::string* text) const {
    if (status_line.empty() || HasLineBreak(status_line)) {
        return ComposeResult::kMissingValue;
    }
    OsipMessage parsed = ParseOsipMessage(request);
    if (!parsed) {
        return ComposeResult::kTemplateNotParsed;
    }
    std::string response(status_line);
    response.append("\r\n");
    for (int i = 0; i < osip_list_size(&parsed->vias); ++i) {
        auto* via = static_cast<osip_via_t*>(osip_list_get(&parsed->vias, i));
        if (!AppendHeaderLine<osip_via_t, &osip_via_to_str>(response, "Via: ", via)) {
            return ComposeResult::kMissingHeader;
        }
    }
    const bool copied =
        AppendHeaderLine<osip_to_t, &osip_to_to_str>(response, "To: ", parsed->to) &&
        AppendHeaderLine<osip_from_t, &osip_from_to_str>(response, "From: ", parsed->from) &&
        AppendHeaderLine<osip_call_id_t, &osip_call_id_to_str>(response,
                                                               "Call-ID: ", parsed->call_id) &&
        AppendHeaderLine<osip_cseq_t, &osip_cseq_to_str>(response, "CSeq: ", parsed->cseq);
    // The Via count is checked after the copies: with no Via the loop wrote nothing, yet the other
    // four headers could still succeed.
    if (!copied || osip_list_size(&parsed->vias) == 0) {
        return ComposeResult::kMissingHeader;
    }
    // Both lines carry kResponseExpiresSeconds, so they read ";expires=0" and "Expires: 0". The
    // Contact always names port 5060, unlike ComposeInviteOk, which uses local_sip_port.
    if (kind == ResponseKind::kWithContactAndExpires) {
        const std::string expires = std::to_string(kResponseExpiresSeconds);
        response.append("Contact: <sip:")
            .append(LOCAL_HOST_TEXT)
            .append(":5060;user=phone;transport=udp>;action=proxy;expires=")
            .append(expires)
            .append("\r\n");
        response.append("Expires: ").append(expires).append("\r\n");
    }
    response.append("Content-Length: 0\r\n\r\n");
    *text = std::move(response);
    return ComposeResult::kOk;
}

// Keeps the response's CSeq number with method ACK, routes through its Record-Route reversed and
// then its Contact, and also carries that Contact as the ACK's own Contact.
ComposeResult CSIPMessageBuilder::ComposeAck(std::string_view final_response,
                                             std::string_view request_user,
                                             std::string* text) const {
    OsipMessage response = ParseOsipMessage(final_response);
    OsipMessage ack = NewOsipMessage();
    if (!response || !ack) {
        return ComposeResult::kTemplateNotParsed;
    }
    if (!CopyDialogHeaders(response.get(), ack.get()) ||
        !CopyCSeq(response.get(), ack.get(), "ACK") ||
        !RouteBackThrough(response.get(), ack.get())) {
        return ComposeResult::kMissingHeader;
    }
    if (const osip_contact_t* contact = FirstContact(response.get());
        contact != nullptr && !AppendClone(contact, &ack->contacts)) {
        return ComposeResult::kMissingHeader;
    }
    // A response without a parsed version falls back to SIP/2.0.
    const char* version = response->sip_version != nullptr ? response->sip_version : "SIP/2.0";
    if (const ComposeResult result = BuildRequest(ack.get(), "ACK", version, request_user);
        result != ComposeResult::kOk) {
        return result;
    }
    return Finish(ack.get(), text);
}

ComposeResult CSIPMessageBuilder::ComposeCancel(std::string_view invite,
                                                std::string_view request_user,
                                                std::string* text) const {
    OsipMessage stored = ParseOsipMessage(invite);
    OsipMessage cancel = NewOsipMessage();
    if (!stored || !cancel) {
        return ComposeResult::kTemplateNotParsed;
    }
    if (!CopyDialogHeaders(stored.get(), cancel.get()) ||
        !CopyCSeq(stored.get(), cancel.get(), "CANCEL")) {
        return ComposeResult::kMissingHeader;
    }
    const osip_contact_t* contact = FirstContact(stored.get());
    if (!CopyRecordRoutes(stored.get(), cancel.get()) ||
        (contact != nullptr && !AppendClone(contact, &cancel->record_routes))) {
        return ComposeResult::kMissingHeader;
    }
    if (const ComposeResult result = BuildRequest(cancel.get(), "CANCEL", "SIP/2.0", request_user);
        result != ComposeResult::kOk) {
        return result;
    }
    return Finish(cancel.get(), text);
}

// Reads the stored CSeq number first so that the BYE can take the next one; e.g. a 200 OK with
// "101 INVITE" yields "102 BYE".
ComposeResult CSIPMessageBuilder::ComposeBye(std::string_view final_message,
                                             std::string_view request_user, bool swap_from_to,
                                             std::string* text,
                                             std::string_view caller_invite) const {
    OsipMessage stored = ParseOsipMessage(final_message);
    OsipMessage bye = NewOsipMessage();
    if (!stored || !bye) {
        return ComposeResult::kTemplateNotParsed;
    }
    OsipMessage invite;
    // A caller_invite that is given but cannot be parsed fails the whole BYE; it does not fall
    // back to the final message's route.
    if (!caller_invite.empty() && !(invite = ParseOsipMessage(caller_invite))) {
        return ComposeResult::kTemplateNotParsed;
    }
    if (stored->cseq == nullptr || stored->cseq->number == nullptr) {
        return ComposeResult::kMissingHeader;
    }
    const long stored_number = osip_atoi(stored->cseq->number);
    if (stored_number < 0) {
        return ComposeResult::kMissingHeader;
    }
    // Only the parsed copy is swapped, and the swap happens before the dialog headers are copied,
    // so the BYE carries the exchanged From and To.
    if (swap_from_to) {
        std::swap(stored->from, stored->to);
    }
    // The route is built first but checked only after the copies; if any of the three fails, the
    // result is kMissingHeader.
    const bool routed = invite ? RouteTowardsCaller(invite.get(), bye.get())
                               : RouteBackThrough(stored.get(), bye.get());
    if (!CopyDialogHeaders(stored.get(), bye.get()) ||
        !CopyCSeq(stored.get(), bye.get(), "BYE", std::to_string(stored_number + 1)) || !routed) {
        return ComposeResult::kMissingHeader;
    }
    if (const ComposeResult result = BuildRequest(bye.get(), "BYE", "SIP/2.0", request_user);
        result != ComposeResult::kOk) {
        return result;
    }
    return Finish(bye.get(), text);
}

ComposeResult CSIPMessageBuilder::ComposeInviteOk(std::string_view invite, const SdpOffer& answer,
                                                  std::string* text) const {
    // A bad ComposerConfig is reported before anything is parsed.
    if (const ComposeResult result = ValidateComposerConfig(config_);
        result != ComposeResult::kOk) {
        return result;
    }
    OsipMessage request = ParseOsipMessage(invite);
    OsipMessage ok = NewOsipMessage();
    if (!request || !ok) {
        return ComposeResult::kTemplateNotParsed;
    }
    // An INVITE without a body has no offer to answer, so no 200 OK is built.
    if (osip_list_size(&request->bodies) == 0) {
        return ComposeResult::kNoBody;
    }
    // answer is copied so that its answer flag can be forced on without changing the caller's
    // value. ComposeSdp runs on the parsed INVITE before that INVITE's bodies are cloned into the
    // 200 OK below.
    SdpOffer sdp = answer;
    sdp.answer = true;
    if (const ComposeResult result = ComposeSdp(request.get(), sdp, config_);
        result != ComposeResult::kOk) {
        return result;
    }
    osip_message_set_version(ok.get(), osip_strdup("SIP/2.0"));
    osip_message_set_status_code(ok.get(), 200);
    osip_message_set_reason_phrase(ok.get(), osip_strdup("OK"));
    const osip_contact_t* contact = FirstContact(request.get());
    // The caller's Contact is required because the 200 OK's own Contact is cloned from it and then
    // rewritten.
    if (!CopyDialogHeaders(request.get(), ok.get()) ||
        !CopyCSeq(request.get(), ok.get(), "INVITE") || contact == nullptr ||
        !AddOwnToTag(ok.get())) {
        return ComposeResult::kMissingHeader;
    }
    if (request->content_type != nullptr &&
        osip_content_type_clone(request->content_type, &ok->content_type) != OSIP_SUCCESS) {
        return ComposeResult::kMissingHeader;
    }
    // The Record-Route set goes back exactly as it came: with the caller's Contact added to it,
    // a proxy sent the caller's ACK and BYE back to the caller instead of to us.
    if (!CopyRecordRoutes(request.get(), ok.get()) || !AppendClone(contact, &ok->contacts)) {
        return ComposeResult::kMissingHeader;
    }
    if (osip_list_clone(&request->bodies, &ok->bodies,
                        reinterpret_cast<int (*)(void*, void**)>(&osip_body_clone)) !=
        OSIP_SUCCESS) {
        return ComposeResult::kNoBody;
    }
    // The body list is not empty here: the INVITE had a body and the clone succeeded. The
    // Content-Length copied from the INVITE is replaced by the first body's length; e.g. a
    // 230-byte SDP gives "Content-Length: 230".
    auto* body = static_cast<osip_body_t*>(osip_list_get(&ok->bodies, 0));
    osip_content_length_free(ok->content_length);
    ok->content_length = nullptr;
    osip_message_set_content_length(ok.get(), std::to_string(body->length).c_str());
    // Only host and port are replaced. The user part and parameters of the caller's Contact stay,
    // so <sip:user@peer:5062> becomes LOCAL_HOST_TEXT with local_sip_port.
    osip_contact_t* own_contact = FirstContact(ok.get());
    if (own_contact->url == nullptr) {
        return ComposeResult::kMissingHeader;
    }
    ReplaceOsipString(&own_contact->url->host, LOCAL_HOST_TEXT);
    ReplaceOsipString(&own_contact->url->port, std::to_string(config_.local_sip_port));
    return Finish(ok.get(), text);
}

}  // namespace orvane::sip
