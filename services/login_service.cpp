/*
 * Drives the login exchange. SendLogin sends envelope A with the protected credentials as a GET
 * whose answer lands in the response file. OnLoginResponse reads and removes that file, and
 * ApplyResponse chooses between provisioning and refusal. A true result on that path asks the user
 * again through LoginAgain, which shows the login dialog and logs in again unless the dialog ends
 * the program. Provision applies an accepted answer to the settings and session and starts the
 * phone service.
 */
#include "services/login_service.h"

#include "services/encrypt.h"
#include "services/login_provisioning.h"
#include "services/number_text.h"
#include "services/response_file.h"
#include "services/service_messages.h"
#include "services/transfer_address.h"
#include "services/xml_request.h"
#include "skin/messages_map.h"

namespace orvane::services {
namespace {

// Capacity for the UserID and PIN elements: the longest text Unprotect accepts, plus one.
constexpr size_t kCredentialCapacity = CEncrypt::kMaxProtectedChars + 1;
// A login dialog result of 100 closes the program instead of sending a login.
constexpr int kDialogEndProgram = 100;
// An ApplyUpgradeOffer result of 2 continues provisioning. 1 and 101 close the program; any other
// value stops provisioning.
constexpr int kUpgradeGoOn = 2;

std::string Text(const char* key) {
    return skin::CMessagesMap::Instance().GetText(key);
}

std::string WithoutDashes(std::string text) {
    std::erase(text, '-');
    return text;
}

// The RAII busy mark of the handler.
class BusyMark final {
  public:
    explicit BusyMark(ServiceView& view) : view_(view) { view_.SetBusy(true); }
    ~BusyMark() { view_.SetBusy(false); }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

  private:
    ServiceView& view_;
};

}  // namespace

// UserID and PIN go through CEncrypt::Protect, so a value over 255 bytes is sent as the empty
// text.
std::string CLoginService::BuildLoginEnvelope() const {
    return EnvelopeA({
        {"UserID", CEncrypt::Protect(c_.settings.userId)},
        {"PIN", CEncrypt::Protect(c_.settings.pin)},
        {"AgentID", c_.profile.agentId},
        {"DialerID", c_.profile.dialerId},
        {"Version", kDialerVersion},
        {"DialerPlus", "1"},
    });
}

void CLoginService::SendLogin() {
    // Without an address the error is shown and WM_SHOW_LOGIN_AGAIN is posted, rather than the
    // dialog being reopened here.
    if (c_.profile.xmlUrl.empty()) {
        c_.view.ShowMessage(Text("IDSLOGIN_ERROR"), MessageIcon::kError);
        platform::post(c_.mainWindow, WM_SHOW_LOGIN_AGAIN);
        return;
    }
    c_.view.LoginRequestSent();
    const std::string address = GetRequestAddress(RewriteToCanonicalHost(c_.profile.xmlUrl),
                                                  BuildLoginEnvelope(), "&showagent=1");
    c_.transfer.Get(address, ResponseFile().string(), WM_LOGIN_RESPONSE);
    platform::post(c_.mainWindow, WM_SIP_EVENT, kStatusLoggingIn);
}

void CLoginService::LoginAgain() {
    // With showLoginOnly set, the main window is hidden while the dialog runs and shown again
    // afterwards.
    const bool hide = c_.settings.showLoginOnly != 0;
    if (hide) {
        c_.view.ShowMainWindow(false);
    }
    const int code = c_.view.ShowLoginDialog();
    if (hide) {
        c_.view.ShowMainWindow(true);
    }
    if (code == kDialogEndProgram) {
        platform::post(c_.mainWindow, WM_CLOSE);
        return;
    }
    SendLogin();
}

void CLoginService::OnLoginResponse() {
    if (c_.settings.showLoginOnly != 0) {
        c_.view.ShowMainWindow(true);
    }
    // The mark stays set through any LoginAgain below; it is cleared only when this handler
    // returns.
    BusyMark busy(c_.view);
    bool ask_again = false;
    {
        // The answer is read once, and removed before a new login may write the file again.
        ResponseFileGuard remove_file(ResponseFile());
        ask_again = ReadResponse();
    }
    if (ask_again) {
        LoginAgain();
    }
}

bool CLoginService::ReadResponse() {
    // A failed transfer asks the user to log in again.
    if (c_.transfer.Status() != kTransferSucceeded) {
        c_.view.ShowMessage(Text("IDSLOGIN_ERROR"), MessageIcon::kNone);
        return true;
    }
    c_.view.ClearStatusText();
    const auto response = LoadResponse(ResponseFile());
    // An answer that cannot be loaded does not ask again.
    return response && ApplyResponse(*response);
}

// The same decision for an answer already parsed, without the response file or the busy mark.
void CLoginService::HandleResponse(const XmlStream& response) {
    if (ApplyResponse(response)) {
        LoginAgain();
    }
}

// An answer without ErrorID is ignored and does not ask again. ErrorID "0" whose Provision lacks
// credentials is refused like any other ErrorID.
bool CLoginService::ApplyResponse(const XmlStream& response) {
    const auto error_id = response.Element("ErrorID", kLoginErrorIdCapacity);
    if (!error_id) {
        return false;
    }
    if (*error_id == "0" && Provision(response)) {
        return false;
    }
    Refuse(response);
    return true;
}

void CLoginService::Refuse(const XmlStream& response) {
    c_.view.SetLabelText("USER_BALANCE", "");
    if (auto description = response.Element("Describtion", kListElementCapacity)) {
        c_.view.ShowMessage(*description, MessageIcon::kNone);
    } else {
        c_.view.ShowMessage(Text("IDSLOGIN_ERROR"), MessageIcon::kError);
    }
}

// Applies an accepted answer in its fixed order; false when it lacks the credentials.
bool CLoginService::Provision(const XmlStream& response) {
    app::ClientSettings& settings = c_.settings;
    LoginSession& session = c_.session;

    const auto user = response.Element("UserID", kCredentialCapacity);
    const auto pin = response.Element("PIN", kCredentialCapacity);
    if (!user || !pin) {
        return false;
    }
    session.accountUser = WithoutDashes(CEncrypt::Unprotect(*user));
    session.accountPin = WithoutDashes(CEncrypt::Unprotect(*pin));

    // A Provision that stops at the upgrade offer still returns true, so the login is neither
    // refused nor asked again.
    const int upgrade = c_.view.ApplyUpgradeOffer(
        TextToInt(response.Element("UpgradeType", kShortElementCapacity).value_or("0")),
        response.Element("UpgradeData", kListElementCapacity).value_or(""));
    if (upgrade == 1 || upgrade == 101) {
        platform::post(c_.mainWindow, WM_CLOSE);
        return true;
    }
    if (upgrade != kUpgradeGoOn) {
        return true;
    }

    const auto key = response.Element("Dialer_8", kShortElementCapacity);
    session.contentKey = key.value_or(kEmptyContentKey);
    // Tells a missing Dialer_8 apart from one whose text equals kEmptyContentKey.
    session.contentKeyPresent = key.has_value();
    session.didNumber = response.Element("DID_STRING", kShortElementCapacity).value_or("");
    const DidItems did = SplitDidString(session.didNumber);
    c_.view.SetLabelText("DID_NUMBER", did.number);
    c_.view.SetSkinElementText("DID_NUMBER", did.second);

    // The profile is stored now but selected only after the phone service has started.
    session.tunnelProfile = ApplyTunnelElements(response, settings);

    session.userAgentId = response.Element("UserAgentID", kShortElementCapacity).value_or("");
    c_.view.ClearLinks();

    session.testNumber = response.Element("TestNumber", kListElementCapacity).value_or("");
    ApplyStunData(response.Element("StunData", kListElementCapacity).value_or(""), settings);
    session.linksData = response.Element("LinksData", kListElementCapacity).value_or("");
    if (ApplyDialerSettings(response.Element("DialerSettings", kListElementCapacity).value_or(""),
                            settings)) {
        c_.view.SetLabelText("CALL_TIMER_2", "00:00:00");
    }

    // The phone service starts after the tunnel, STUN and dialer settings are in place and before
    // the tunnel profile is selected.
    c_.phoneService.StartPhoneService();
    c_.view.LoadRecentNumbers();
    c_.view.ReapplySettings();

    if (auto url = response.Element("PromoURL", kListElementCapacity)) {
        c_.view.ShowPromotion(*url,
                              response.Element("PromoSize", kListElementCapacity).value_or(""),
                              response.Element("PromoTitle", kListElementCapacity).value_or(""));
    }
    if (auto balance = response.Element("Balance", kListElementCapacity)) {
        c_.view.SetLabelText("USER_BALANCE", std::string(TrimLeft(*balance)));
    }
    if (auto name = response.Element("UserName", kListElementCapacity)) {
        c_.view.SetLabelText("USER_NAME", *name);
    }

    c_.phoneService.SelectTunnelProfile(session.tunnelProfile);
    if (settings.lineUp == 0) {
        platform::post(c_.mainWindow, WM_SIP_EVENT, kStatusLineDown);
    }
    // With no audio device stored, an audio check of 1 opens the audio settings; any other value
    // selects device index 0.
    if (settings.audioDevice.empty()) {
        if (settings.dialerSettings[app::kAudioCheck] == 1) {
            c_.view.OpenAudioSettings();
        } else {
            settings.audioDevIndex = 0;
        }
    }
    return true;
}

}  // namespace orvane::services
