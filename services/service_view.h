#pragma once
// What the login, balance and rate handling show and ask for. The main window implements it;
// the console and the tests bring their own.

#include <string>

namespace orvane::services {

enum class MessageIcon { kNone, kError };

class ServiceView {
  public:
    virtual ~ServiceView() = default;

    // Sets the text of a skin label of the main window ("USER_BALANCE", "CALL_TIMER", ...).
    virtual void SetLabelText(const std::string& label, const std::string& text) = 0;
    // Hands a second text to the skin element of that name (the DID_NUMBER element).
    virtual void SetSkinElementText(const std::string& element, const std::string& text) = 0;
    // A message box with the caption of "APP_NAME"; returns when dismissed.
    virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;
    // Shows the login dialog modally and returns its end code (100: end the program).
    virtual int ShowLoginDialog() = 0;
    virtual void ShowMainWindow(bool visible) = 0;
    // The busy mark (wait cursor) while a response is handled.
    virtual void SetBusy(bool busy) = 0;
    virtual void ClearStatusText() = 0;
    // Empties the main window's link list.
    virtual void ClearLinks() = 0;
    // The upgrade offer of the login: 2 goes on, 1 or 101 closes the client, other values stop.
    virtual int ApplyUpgradeOffer(int type, const std::string& data) = 0;
    // Reads the user's recent-numbers file.
    virtual void LoadRecentNumbers() = 0;
    // Applies the settings again through the settings dialog's logic, without showing it.
    virtual void ReapplySettings() = 0;
    virtual void ShowPromotion(const std::string& url, const std::string& size,
                               const std::string& title) = 0;
    // Opens the settings dialog at its audio page.
    virtual void OpenAudioSettings() = 0;
    // A login request is about to be sent (the main window saves its recent numbers and
    // closes its web page windows).
    virtual void LoginRequestSent() {}
};

// The phone service of the main window (SIP client start and tunnel profile).
class PhoneServiceStarter {
  public:
    virtual ~PhoneServiceStarter() = default;
    // Starts the phone service for the logged-in account.
    virtual void StartPhoneService() = 0;
    virtual void SelectTunnelProfile(int profile) = 0;
};

}  // namespace orvane::services
