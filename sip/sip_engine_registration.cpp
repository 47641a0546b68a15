// Registration with digest authentication, refresh, registration check, keep-alive,
// unregister-all and the incoming NOTIFY events.

#include <osipparser2/osip_parser.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "sip/message_fields.h"
#include "sip/osip_message.h"
#include "sip/registration_numbers.h"
#include "sip/request_composer.h"
#include "sip/sip_engine.h"
#include "sip/window_messages.h"

namespace orvane::sip {
namespace {

using std::chrono::seconds;

constexpr int kRegisterExpires = 300;
// The REGISTER template holds three CSeq digits.
constexpr int kLastRegisterCSeq = 999;
constexpr auto kRegistrationCheck = seconds(10);
constexpr auto kUnregisterCheck = seconds(15);
constexpr auto kOldLegRemoval = seconds(15);
constexpr auto kKeepAliveInterval = seconds(35);

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<long> ParseSeconds(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || errno != 0 || value < 0) {
        return std::nullopt;
    }
    return value;
}

// The Expires header, else the smallest "expires" parameter of the Contacts; a Contact without
// the parameter grants nothing and is skipped.
std::optional<long> GrantedExpiry(const osip_message_t* message) {
    if (HasHeader(message, "expires")) {
        return ParseSeconds(HeaderValueOf(message, "expires").c_str());
    }
    std::optional<long> smallest;
    for (int i = 0; i < osip_list_size(&message->contacts); ++i) {
        auto* contact = static_cast<osip_contact_t*>(osip_list_get(&message->contacts, i));
        osip_generic_param_t* param = nullptr;
        if (contact == nullptr ||
            osip_contact_param_get_byname(contact, const_cast<char*>("expires"), &param) !=
                OSIP_SUCCESS ||
            param == nullptr) {
            continue;
        }
        const std::optional<long> value = ParseSeconds(param->gvalue);
        if (value && (!smallest || *value < *smallest)) {
            smallest = value;
        }
    }
    return smallest;
}

}  // namespace

// Every REGISTER of a registration takes the next CSeq on its Call-ID: a registrar ignores a
// request whose CSeq is not above the last one it saw, so a refresh that repeated CSeq 1 let the
// binding expire. Past the template's three digits the registration continues on a new Call-ID.
std::string CSIPEngine::UnusedRegistrationCallId() {
    std::string callId = registrationCounter_.NextCallId();
    for (int tries = CRegistrationCounter::kLast - CRegistrationCounter::kFirst;
         tries > 0 && registrations_.contains(callId); --tries) {
        callId = registrationCounter_.NextCallId();
    }
    return callId;
}

int CSIPEngine::NextRegisterCSeq(SIPLeg& leg) {
    if (leg.cseq < kLastRegisterCSeq) {
        return ++leg.cseq;
    }
    auto node = registrations_.extract(leg.callId);
    leg.callId = UnusedRegistrationCallId();
    leg.cseq = 1;
    if (!node.empty()) {
        node.key() = leg.callId;
        registrations_.insert(std::move(node));
    }
    return leg.cseq;
}

void CSIPEngine::SendRegister(SIPLeg& leg, int expires, const DigestChallenge* challenge) {
    const DigestCredentials credentials{leg.userId, leg.pin};
    RegisterRequest request;
    request.number = leg.number;
    request.expires = expires;
    request.cseq = NextRegisterCSeq(leg);
    request.call_id = leg.callId;
    request.nat_type = natType_;
    if (challenge != nullptr) {
        request.credentials = &credentials;
        request.challenge = challenge;
    }
    std::string text;
    // A REGISTER that cannot be composed is not sent; the registration check tries again.
    if (CRequestComposer(Composer()).ComposeRegister(request, &text) == ComposeResult::kOk) {
        Send(text);
        leg.request = text;
    }
}

std::vector<SIPLeg*> CSIPEngine::RegistrationLegs() const {
    std::vector<SIPLeg*> legs;
    for (const auto& [callId, leg] : registrations_) {
        legs.push_back(leg.get());
    }
    return legs;
}

void CSIPEngine::RegisterNumbers(const ActionItem& command) {
    // Sending may move a leg to a new Call-ID, so the legs are listed before.
    for (SIPLeg* leg : RegistrationLegs()) {
        SendRegister(*leg, 0, nullptr);
        leg->expires = 0;
        Arm(kTimerRemoveOldLeg, kOldLegRemoval, command.textC);
    }
    for (const std::string& number : SplitRegistrationNumbers(command.textA)) {
        auto leg = std::make_unique<SIPLeg>();
        leg->callId = UnusedRegistrationCallId();
        leg->cseq = 0;  // the first REGISTER takes CSeq 1
        leg->number = number;
        leg->userId = command.textC;
        leg->pin = command.textD;
        leg->state = kLegCreated;
        leg->expires = kRegisterExpires;
        SendRegister(*leg, kRegisterExpires, nullptr);
        Arm(kTimerRegistrationCheck, kRegistrationCheck, leg->callId);
        registrations_[leg->callId] = std::move(leg);
    }
}

void CSIPEngine::UnregisterAll() {
    for (SIPLeg* leg : RegistrationLegs()) {
        SendRegister(*leg, 0, nullptr);
        leg->expires = 0;
        Arm(kTimerRegistrationCheck, kUnregisterCheck, leg->callId);
    }
}

void CSIPEngine::HandleRegisterChallenge(const std::string& text, const std::string& callId) {
    SIPLeg* leg = FindRegistration(callId);
    if (leg == nullptr) {
        return;
    }
    const std::optional<DigestChallenge> challenge = ReadDigestChallenge(text);
    if (!challenge) {
        return;
    }
    SendRegister(*leg, leg->expires, &*challenge);
    if (leg->callId != callId) {
        // Moved to a new Call-ID: the running check knows only the old one.
        Arm(kTimerRegistrationCheck, kRegistrationCheck, leg->callId);
    }
}

void CSIPEngine::HandleRegisterOk(osip_message_t* message, const std::string& callId) {
    SIPLeg* leg = FindRegistration(callId);
    if (leg == nullptr || leg->state == kLegRegistered) {
        return;
    }
    leg->state = kLegRegistered;
    if (leg->expires <= 0) {
        return;
    }
    const std::optional<long> granted = GrantedExpiry(message);
    if (!granted || *granted <= 0) {
        return;
    }
    const long refresh = std::min<long>(*granted * 9 / 10, INT_MAX / 1000);
    Arm(kTimerRefresh, seconds(refresh), callId);
}

void CSIPEngine::RefreshRegistration(const ActionItem& timer) {
    SIPLeg* leg = FindRegistration(timer.textA);
    if (leg == nullptr || leg->expires <= 0) {
        return;
    }
    SendRegister(*leg, kRegisterExpires, nullptr);
    Arm(kTimerRegistrationCheck, kRegistrationCheck, leg->callId);
    leg->state = kLegCreated;
}

void CSIPEngine::CheckRegistration(const ActionItem& timer) {
    SIPLeg* leg = FindRegistration(timer.textA);
    if (leg == nullptr || leg->state != kLegCreated) {
        return;
    }
    // An unanswered unregistration is repeated as an unregistration, not turned into a new
    // registration.
    SendRegister(*leg, leg->expires > 0 ? kRegisterExpires : 0, nullptr);
    Arm(kTimerRegistrationCheck, kRegistrationCheck, leg->callId);
}

void CSIPEngine::RemoveOldLeg(const ActionItem& timer) {
    // The unregistered leg of this account, not a new one that shares its user ID.
    for (auto it = registrations_.begin(); it != registrations_.end(); ++it) {
        if (it->second->userId == timer.textA && it->second->expires == 0) {
            registrations_.erase(it);
            return;
        }
    }
}

void CSIPEngine::KeepAlive() {
    if (sipSocket_ != nullptr) {
        if (config_.tunnel && relay_) {
            sipSocket_->Send("", "127.0.0.1", relay_->LocalPort(), 0);
        } else if (!config_.proxyHost.empty()) {
            sipSocket_->Send("", config_.proxyHost.c_str(),
                             static_cast<uint16_t>(config_.proxyPort), 0);
        }
    }
    Arm(kTimerKeepAlive, kKeepAliveInterval, {});
}

void CSIPEngine::HandleNotify(osip_message_t* message, const std::string& text) {
    SendResponse(text, "SIP/2.0 200 OK", true);
    const std::string user = Lower(RequestUserOf(message));
    const bool registered =
        !user.empty() &&
        std::any_of(registrations_.begin(), registrations_.end(),
                    [&](const auto& entry) { return Lower(entry.second->number) == user; });
    if (!registered) {
        return;
    }
    const std::string event = HeaderValueOf(message, "event");
    const bool haveBody = osip_list_size(&message->bodies) > 0;
    if (!haveBody) {
        return;
    }
    if (event == "message-summary") {
        const std::string body = Lower(FirstBodyOf(message));
        if (body.find("yes") != std::string::npos) {
            Post(WM_SIP_EVENT, kEventVoiceMailYes);
        } else if (body.find("no") != std::string::npos) {
            Post(WM_SIP_EVENT, kEventVoiceMailNo);
        }
    } else if (event == "content-download") {
        contentList_ = FirstBodyOf(message);
        if (contentList_.find(',') != std::string::npos) {
            Post(WM_SIP_CONTENT_LIST, 1);
        } else {
            Post(WM_SIP_EVENT, kEventContentDownload);
        }
    }
}

}  // namespace orvane::sip
