#pragma once
// COrvaneDlg: the main phone window. A skinned dialog that shows the connection and call status,
// the number field, the call timer and the balance; it starts the phone service, drives the SIP
// client and turns the engine's posted messages into what the user sees and hears. The call
// handling itself lives in PhoneCallLogic; this class supplies the window side of it.
#include <QIcon>
#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/branding_profile.h"
#include "app/client_settings.h"
#include "app/load_reg.h"
#include "media/wave/wave_device.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/process_runner.h"
#include "records/recent_numbers.h"
#include "services/account_pages.h"
#include "services/auto_upgrade.h"
#include "services/call_cost.h"
#include "services/login_service.h"
#include "services/login_session.h"
#include "services/phone_book_service.h"
#include "services/service_view.h"
#include "sip/call_media.h"
#include "skin/widgets/skin_dialog.h"
#include "ui/core/link_placement.h"
#include "ui/core/phone_call_logic.h"

class QMenu;
class QAction;

namespace orvane::sip {
class CSIPClient;
}
namespace orvane::media {
class CPlayWave;
}  // namespace orvane::media
namespace orvane::skin {
class CColorEdit;
}
namespace orvane::services {
class CContentService;
}

namespace orvane::ui {

class CCallLogDlg;
class CInboundDlg;
class CWebDialog;
class WebViewModule;
class CPhoneBookDlg;
class UpgradeDialogView;
class CTaskbarNotifier;
class CTrayIcon;

class COrvaneDlg final : public skin::CSkinDialog,
                         public services::ServiceView,
                         public services::PhoneServiceStarter,
                         private PhoneWindowSide {
  public:
    struct Environment {
        platform::Folders folders;
        platform::MessageBoxService& messageBoxes;
        // The wave devices of the key tones and the ring; null for the system's default.
        std::unique_ptr<media::wave::WaveSystem> waves;
        // Opens a page in the user's browser when there is no web view module; null: the
        // desktop's default browser.
        std::function<void(const std::string& address)> openInBrowser = {};
        // Where the web view module is looked for; empty: beside the program, then its
        // lib/orvane folder.
        std::vector<std::filesystem::path> webViewFolders = {};
        // How the phone's SIP client makes its call media; null: the media library.
        sip::CallMediaFactory callMedia = {};
    };

    COrvaneDlg(app::ClientSettings* settings, Environment environment);
    ~COrvaneDlg() override;

    // First initialisation; false when the skin could not be loaded (a close is then posted).
    bool OnInitDialog();
    // OnInitDialog, then the modal loop; returns the dialog's end code.
    int RunModal();

    // ---- CSkinDialog hooks ----
    long HandleMessage(uint32_t msg, skin::WPARAM w, skin::LPARAM l) override;
    int OnTimerHook(int id) override;
    void OnSkinButton(int number, int left, int bottom) override;
    void OnPhoneNumberInfo(int number, std::string a, std::string b, std::string c, std::string d,
                           std::string e, skin::SkinRect rect, std::string f,
                           std::string g) override;
    std::string GetLanguageFileName() const override { return languageFile_; }

    // ---- ServiceView ----
    void SetLabelText(const std::string& label, const std::string& text) override;
    void SetSkinElementText(const std::string& element, const std::string& text) override;
    void ShowMessage(const std::string& text, services::MessageIcon icon) override;
    int ShowLoginDialog() override;
    void ShowMainWindow(bool visible) override;
    void SetBusy(bool busy) override;
    void ClearStatusText() override;
    void ClearLinks() override {}
    int ApplyUpgradeOffer(int type, const std::string& data) override;
    void LoadRecentNumbers() override;
    void ReapplySettings() override;
    void ShowPromotion(const std::string& url, const std::string& size,
                       const std::string& title) override;
    void OpenAudioSettings() override;
    void LoginRequestSent() override;

    // ---- PhoneServiceStarter ----
    void StartPhoneService() override;
    void SelectTunnelProfile(int profile) override;

    // Dials the number field's text (button 20, click-to-call).
    bool Dial();
    PhoneCallLogic& Logic() { return *logic_; }
    skin::CColorEdit& NumberField() { return *numberField_; }
    services::LoginSession& Session() { return session_; }
    // Null before the first initialisation.
    CTrayIcon* Tray() { return tray_.get(); }
    CTaskbarNotifier* Notifier() { return notifier_.get(); }
    // Runs the login dialog modally on the settings; returns its end code (100: closed).
    using LoginDialogRunner = std::function<int(app::ClientSettings&)>;
    void SetLoginDialog(LoginDialogRunner runner) { loginDialog_ = std::move(runner); }

    // The web page operation: a web page window titled `title`, placed by the link list entry
    // of `link` (or at `rect`), showing `address` (or, with `buildAddress`, the account page of
    // `link` under the profile's url).
    struct WebPageRequest {
        std::string address;
        WindowRect rect;
        bool placeByLinks = true;
        std::string title;
        bool buildAddress = false;
        long link = 0;
    };
    void OpenWebPage(const WebPageRequest& request);
    const std::vector<std::unique_ptr<CWebDialog>>& WebDialogs() const { return webDialogs_; }

    // Menu commands: recent numbers, skin popup menus, tray menu.
    void OnMenuCommand(int command);
    // Looks up the button tooltips, the skin menu texts and the tray tooltip again.
    void ReapplyTexts();
    void OnMenuInfo(int menu, int position, std::string name, std::string type,
                    std::string link) override;
    void OnVolumeChanged(int kind, int value) override;
    void AfterLabelClicked() override;
    const records::RecentNumbers& RecentNumbers() const { return recentNumbers_; }
    QMenu* RecentNumbersMenu() { return recentMenu_.get(); }
    QMenu* SkinMenu(int index) { return skinMenus_.at(static_cast<size_t>(index)).menu.get(); }
    CCallLogDlg* CallLog() { return callLog_.get(); }
    bool TextMessagePending() const { return textMessagePending_; }
    bool MessageNotice() const { return messageNotice_; }
    bool RingtoneNotice() const { return ringtoneNotice_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Presses and moves on the window first give the number field the focus.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Esc hangs up.
    void reject() override;

  private:
    class ClientPort;
    class TonePort;
    class CostPort;
    class RingFilePort;
    class ContentPort;

    // One entry of a skin popup menu; a separator has type 0 and no action.
    struct MenuSlot {
        int type = 0;
        int link = 0;
        int command = 0;
        std::string text;
        QAction* action = nullptr;  // owned by the menu
    };
    struct SkinPopupMenu {
        std::unique_ptr<QMenu> menu;
        std::vector<MenuSlot> entries;
    };

    // PhoneWindowSide
    std::string Text(const std::string& key) override;
    void Notify(const std::string& text) override;
    void StartTimer(int id, int milliseconds) override { SetTimer(id, milliseconds); }
    void StopTimer(int id) override { KillTimer(id); }
    void AddRecentNumber(const std::string& number) override;
    void WriteCallLog() override;
    void ShowIncomingCall(const CallerTexts& caller) override;
    void CloseIncomingCall() override;
    void SetVoiceMailWaiting(bool waiting) override;
    void TextMessageArrived() override;
    void WriteRecentNumbers() override;
    void EndDialog() override;
    bool FileExists(const std::string& path) override;

    media::CPlayWave& Player();
    // The provider's certificate authorities named by the skin; empty for the system's.
    std::filesystem::path ProviderCaFile() const;
    void RunLoginFlow();
    // WM_SIP_CONTROL_DATAGRAM: dials the number sent by the click-to-call component.
    void OnClickToCall();
    // Buttons 17 and 18: refused while a call is up.
    // Page 0: the first page, only while no call is up and the service has started; another
    // page opens whatever the state (the socket-failure path).
    void OpenSettings(int page = 0);
    void ChangeUser();
    void StartOrLogIn();
    void OnWindowClose();
    // The tray icon and the notifier, set up on the first initialisation.
    void CreateTrayAndNotifier();
    void OnTrayCommand(int command);
    void OnNotifierClick(bool on_text);
    // Button 37 and the tray's About: the about box, modally.
    void OpenAbout();
    // Button 25: the phone book, created on first use and kept.
    void OpenPhoneBook();
    // WM_SHOW_WHATS_NEW: the upgrade's news page in the user's browser.
    void ShowWhatsNew();
    // The application icon with the tooltip APP_NAME back in the tray.
    void RestoreTrayIcon();

    // Web pages (orvane_dlg_web.cpp).
    void OpenInBrowser(const std::string& address);
    services::AccountCredentials AccountCredentials() const;
    void OpenLinkButtonPage(int button);
    // The account page of `link` under the profile's url, placed by the link list.
    void OpenAccountPage(long link, const std::string& title);
    void OpenMessageCentrePage(int page, const std::string& title);
    void OpenTextMessages();
    void OpenRingTones();
    void CloseWebDialogs();
    // Records (orvane_dlg_records.cpp).
    std::optional<std::filesystem::path> RecentNumbersPath() const;
    void ShowRecentNumbersMenu();
    bool RunRecentNumberCommand(int command);
    void AppendRingTone(const std::string& path);
    void OpenCallLog();
    // Notices and content downloads (orvane_dlg_notices.cpp).
    void CreateContentService();
    bool HandleContentMessage(uint32_t msg, skin::WPARAM w);
    // Commands (orvane_dlg_commands.cpp).
    void SendVolume(int kind, int value);
    void ShowSkinMenu(int index, int left, int bottom);
    const MenuSlot* FindMenuSlot(int command) const;
    void RunMenuSlot(const MenuSlot& slot);

    app::ClientSettings* settings_;
    Environment env_;
    std::unique_ptr<app::CLoadReg> settingsKey_;
    std::string languageFile_;
    std::filesystem::path programFolder_;
    app::BrandingProfile profile_;
    services::LoginSession session_;
    std::unique_ptr<skin::CColorEdit> numberField_;
    std::unique_ptr<sip::CSIPClient> client_;
    std::unique_ptr<media::wave::WaveSystem> waves_;
    std::unique_ptr<media::CPlayWave> player_;
    std::unique_ptr<CInboundDlg> inbound_;
    std::unique_ptr<services::CAutoUpgrade> transfer_;
    std::unique_ptr<services::CCallCost> callCost_;
    std::unique_ptr<services::CLoginService> login_;
    std::unique_ptr<ClientPort> clientPort_;
    std::unique_ptr<TonePort> tonePort_;
    std::unique_ptr<CostPort> costPort_;
    std::unique_ptr<RingFilePort> ringFilePort_;
    std::unique_ptr<PhoneCallLogic> logic_;
    std::unique_ptr<CPhoneBookDlg> phoneBook_;
    std::unique_ptr<services::CPhoneBookService> phoneBookService_;
    std::unique_ptr<UpgradeDialogView> upgradeView_;
    std::unique_ptr<CTrayIcon> tray_;
    std::unique_ptr<CTaskbarNotifier> notifier_;
    QIcon appIcon_;
    QIcon mailIcon_;
    LoginDialogRunner loginDialog_;
    bool ending_ = false;
    records::RecentNumbers recentNumbers_;
    // Button 36's number: nothing sets it after start-up, so it stays empty.
    std::string previousNumber_;
    std::unique_ptr<QMenu> recentMenu_;
    std::array<SkinPopupMenu, 3> skinMenus_;
    std::unique_ptr<CCallLogDlg> callLog_;
    std::unique_ptr<WebViewModule> webViews_;
    std::vector<std::unique_ptr<CWebDialog>> webDialogs_;
    platform::PosixProcessRunner processRunner_;
    std::unique_ptr<ContentPort> contentPort_;
    std::unique_ptr<services::CContentService> content_;
    std::string contentUserId_;  // the user whose ID content_'s requests carry
    QIcon messageIcon_;
    bool textMessagePending_ = false;
    bool messageNotice_ = false;
    bool ringtoneNotice_ = false;
};

}  // namespace orvane::ui
