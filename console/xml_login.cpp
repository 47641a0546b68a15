/*
 * Performs the interactive-mode login as one blocking exchange. The user ID and PIN are protected
 * and wrapped, with the profile's agent and dialer IDs, into an envelope. That envelope is sent as
 * a request address built from the profile's xml_url. The answer is written to the response file,
 * parsed, and turned into either an error text or the account user, PIN, DID number and STUN data.
 */
#include "console/xml_login.h"

#include <atomic>

#include "services/curl_exchange.h"
#include "services/encrypt.h"
#include "services/login_provisioning.h"
#include "services/response_file.h"
#include "services/xml_request.h"
#include "services/xml_stream.h"

namespace orvane::console {
namespace {

// The size limit handed to the transfer: 1 << 20, which is 1,048,576 bytes.
constexpr uint64_t kMaxAnswerBytes = 1 << 20;
// One more than the longest protected text; this capacity is used when reading the UserID and PIN
// elements.
constexpr size_t kCredentialCapacity = services::CEncrypt::kMaxProtectedChars + 1;

std::string WithoutDashes(std::string text) {
    // Removes every dash: "12-34-56" becomes "123456".
    std::erase(text, '-');
    return text;
}

}  // namespace

XmlLoginOutcome RunXmlLogin(const app::BrandingProfile& profile, const XmlLoginRequest& request) {
    using namespace services;
    XmlLoginOutcome outcome;
    if (profile.xmlUrl.empty()) {
        outcome.error = "the branding profile names no login service (xml_url)";
        return outcome;
    }
    const std::string envelope = EnvelopeA({
        {"UserID", CEncrypt::Protect(request.userId)},
        {"PIN", CEncrypt::Protect(request.pin)},
        {"AgentID", profile.agentId},
        {"DialerID", profile.dialerId},
        {"Version", kDialerVersion},
        {"DialerPlus", "1"},
    });
    CurlRequest transfer;
    transfer.url = GetRequestAddress(profile.xmlUrl, envelope, "&showagent=1");
    transfer.localFile = request.responseFile;
    transfer.caFile = request.caFile;
    transfer.maxBytes = kMaxAnswerBytes;
    // The transfer is given a flag that is never set.
    const std::atomic<bool> never{false};
    ResponseFileGuard remove_file(request.responseFile);
    if (const CurlResult result = RunCurlTransfer(transfer, never); !result.ok) {
        outcome.error = "login exchange failed: " + result.error;
        return outcome;
    }
    const auto response = LoadResponse(request.responseFile);
    if (!response) {
        outcome.error = "the login answer cannot be read";
        return outcome;
    }
    const auto error_id = response->Element("ErrorID", kLoginErrorIdCapacity);
    // Only an ErrorID of exactly "0" succeeds. Otherwise the answer's description is reported, or
    // "ErrorID N" when there is none, or "ErrorID missing" when no ErrorID came back either.
    if (error_id != "0") {
        outcome.error =
            "login refused: " + response->Element("Describtion", kListElementCapacity)
                                    .value_or("ErrorID " + error_id.value_or("missing"));
        return outcome;
    }
    const auto user = response->Element("UserID", kCredentialCapacity);
    const auto pin = response->Element("PIN", kCredentialCapacity);
    if (!user || !pin) {
        outcome.error = "the login answer carries no credentials";
        return outcome;
    }
    // Both credentials are unprotected and stripped of dashes before they are handed back.
    outcome.accountUser = WithoutDashes(CEncrypt::Unprotect(*user));
    outcome.accountPin = WithoutDashes(CEncrypt::Unprotect(*pin));
    outcome.didNumber =
        SplitDidString(response->Element("DID_STRING", kShortElementCapacity).value_or("")).number;
    outcome.stunData = response->Element("StunData", kListElementCapacity).value_or("");
    return outcome;
}

}  // namespace orvane::console
