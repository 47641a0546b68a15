/*
 * Main phone window: connects the SIP client, the sound players, the call-cost service and the
 * login service to PhoneCallLogic through small adapter ports, and acts as the logic's window
 * side. The constructor creates the number field, the incoming-call dialog, the ports and the
 * logic. RunModal then calls OnInitDialog, which loads the skin and settings, creates the
 * transfer, cost and login services, and either starts the service or schedules the login dialog.
 * StartPhoneService creates the SIP client on the first start and restarts it after logins and
 * settings changes. HandleMessage routes posted messages to the logic, the services and the
 * window's handlers. The ports hold references to the window's owning pointers, so they see
 * objects created later and skip calls while these are null.
 */
#include "ui/orvane_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMetaObject>
#include <QTimer>
#include <cstdio>

#include "app/language_setting.h"
#include "app/proxy_list.h"
#include "app/settings_store.h"
#include "media/play_wave.h"
#include "media/wave/wave_device.h"
#include "pemba/icwebobj.h"
#include "platform/com/class_objects.h"
#include "services/content_service.h"
#include "services/non_xml_login.h"
#include "services/service_messages.h"
#include "services/service_paths.h"
#include "services/upgrade_offer.h"
#include "sip/sip_client.h"
#include "sip/window_messages.h"
#include "skin/skin_fields.h"
#include "skin/widgets/color_edit.h"
#include "skin/widgets/skin_images.h"
#include "ui/call_log_dlg.h"
#include "ui/core/engine_settings.h"
#include "ui/core/settings_checks.h"
#include "ui/inbound_dlg.h"
#include "ui/language_text.h"
#include "ui/login_dlg.h"
#include "ui/orvane_dlg_content_port.h"
#include "ui/phone_book_dlg.h"
#include "ui/settings_dlg.h"
#include "ui/tray/taskbar_notifier.h"
#include "ui/tray/tray_icon.h"
#include "ui/upgrade_dlg.h"
#include "ui/web_dialog.h"
#include "ui/web_view_module.h"

namespace orvane::ui {
namespace {}  // namespace

// The SIP client as the call handling sees it; nothing happens before the service starts.
class COrvaneDlg::ClientPort final : public PhoneClient {
  public:
    // The reference is to the owning pointer, not to the client. Calls made before
    // StartPhoneService creates the client are dropped silently.
    ClientPort(std::unique_ptr<sip::CSIPClient>& client, const app::ClientSettings& settings)
        : client_(client), settings_(settings) {}
    void Call(const std::string& number) override {
        if (client_) {
            // The codec is read from the settings at each call. The last argument is false here
            // and true for the network test call in StartPhoneService.
            client_->Call(number, settings_.codec, false);
        }
    }
    void HangUp() override { Run(&sip::CSIPClient::HangUp); }
    void Answer() override { Run(&sip::CSIPClient::Answer); }
    void Reject() override { Run(&sip::CSIPClient::Reject); }
    void UnregisterAll() override { Run(&sip::CSIPClient::UnregisterAll); }
    void Register(const std::string& did) override {
        if (client_) {
            client_->Register(did);
        }
    }
    void SetTunnel(bool on) override {
        if (client_) {
            client_->SetTunnel(on);
        }
    }
    void SelectTunnelProfile(int profile) override {
        if (client_) {
            client_->SelectTunnelProfile(profile);
        }
    }
    void SendDtmf(const std::string& key) override {
        if (client_) {
            client_->SendDtmf(key);
        }
    }
    // With no client, all three caller texts are empty.
    CallerTexts GetCallerInfo() override {
        if (!client_) {
            return {};
        }
        const sip::CallerInfo info = client_->GetCallerInfo();
        return {info.displayName, info.callerNumber, info.calledNumber};
    }

  private:
    // Shared path for the client actions without arguments, called through a member-function
    // pointer.
    void Run(void (sip::CSIPClient::*action)()) {
        if (client_) {
            ((*client_).*action)();
        }
    }
    std::unique_ptr<sip::CSIPClient>& client_;
    const app::ClientSettings& settings_;
};

// Key tones play once; the ring-back and the built-in ring loop until stopped.
class COrvaneDlg::TonePort final : public TonePlayer {
  public:
    // The player comes through a callback, so the sound system is opened only when the first tone
    // is needed.
    explicit TonePort(std::function<media::CPlayWave&()> player) : player_(std::move(player)) {}
    // A negative device index from the player counts as no device.
    bool HasDevice() const override { return player_().DeviceIndex() >= 0; }
    void PlayResource(int id) override {
        // Only the ring-back resource goes through PlayRing; every other resource goes through
        // PlayTone. Stop ends only the ring.
        if (id == kRingbackResource) {
            player_().PlayRing(id);
        } else {
            player_().PlayTone(id);
        }
    }
    void Stop() override { player_().StopRing(); }

  private:
    std::function<media::CPlayWave&()> player_;
};

// Ring-tone files play through the click-to-call component, created by its class id when the
// first file is to be played (loading it probes the sound system). Without it nothing plays
// files and the built-in ring sounds instead.
class COrvaneDlg::RingFilePort final : public RingLoopPlayer {
  public:
    RingFilePort(platform::MessageBoxService& boxes) : boxes_(boxes) {}
    // Returns false when the component cannot be created or the call does not return S_OK.
    bool PlayWavFileLoop(const std::string& path, int device_index) override {
        if (!Create()) {
            return false;
        }
        const auto name = platform::com::Bstr::fromUtf8(path);
        return webObj_->PlayWavFileLoop(name.get(), static_cast<uint32_t>(device_index)) ==
               platform::com::S_OK;
    }
    void StopPlayLoop() override {
        // Stopping never creates the component: if nothing was created, nothing is playing.
        if (webObj_.get() != nullptr) {
            webObj_->StopPlayLoop();
        }
    }
    bool PlayWavFile(const std::string& path, int device_index) {
        if (!Create()) {
            return false;
        }
        const auto name = platform::com::Bstr::fromUtf8(path);
        return webObj_->PlayWavFile(name.get(), static_cast<uint32_t>(device_index)) ==
               platform::com::S_OK;
    }

    // Returns an empty list when the component or its device count is unavailable. A name that
    // cannot be read is left out, so a name's position in the list can differ from its device
    // index.
    std::vector<std::string> DeviceNames() {
        std::vector<std::string> names;
        int32_t count = 0;
        if (!Create() || webObj_->GetDeviceCount(&count) != platform::com::S_OK) {
            return names;
        }
        for (int32_t i = 0; i < count; ++i) {
            platform::com::Bstr name;
            if (webObj_->GetDeviceName(i, name.put()) == platform::com::S_OK) {
                names.push_back(name.utf8());
            }
        }
        return names;
    }
    // Returns -1 when the component is unavailable or the lookup fails; otherwise returns the
    // index the component reports.
    int DeviceIndex(const std::string& device) {
        int32_t index = -1;
        auto name = platform::com::Bstr::fromUtf8(device);
        platform::com::BSTR text = name.get();
        if (!Create() || webObj_->GetDeviceIndex(&text, &index) != platform::com::S_OK) {
            return -1;
        }
        return index;
    }

  private:
    // Creation is tried once. After a failure, failed_ stays set and every later call returns
    // false without retrying or showing the message again.
    bool Create() {
        if (webObj_.get() != nullptr || failed_) {
            return !failed_;
        }
        if (classes_.CreateInstance(pemba::CLSID_CWebObj, pemba::IID_ICWebObj, webObj_.put()) !=
            platform::com::S_OK) {
            failed_ = true;
            boxes_.show({LanguageText("APP_NAME"), "Failed to get system resource.",
                         platform::MessageBoxIcon::Error});
        }
        return !failed_;
    }
    platform::MessageBoxService& boxes_;
    // The component class is looked up in the current user's classes root.
    platform::com::ComLibraries classes_{
        platform::RegistryStore::forUser(platform::Hive::ClassesRoot)};
    platform::com::ComPtr<pemba::ICWebObj> webObj_;
    bool failed_ = false;
};

// The balance and rate handling exists once the skin has named the service addresses.
class COrvaneDlg::CostPort final : public CallCostHooks {
  public:
    // Holds the owning pointer, like ClientPort does. Cost events that arrive before OnInitDialog
    // creates the service are dropped.
    explicit CostPort(std::unique_ptr<services::CCallCost>& cost) : cost_(cost) {}
    void ResetForCall() override {
        With([](auto& c) { c.ResetForCall(); });
    }
    void SetCallActive(bool on) override {
        With([on](auto& c) { c.SetCallActive(on); });
    }
    void SetInboundAnswered(bool on) override {
        With([on](auto& c) { c.SetInboundAnswered(on); });
    }
    void OnConnected() override {
        With([](auto& c) { c.OnConnected(); });
    }
    void OnRinging(const std::string& n) override {
        With([&n](auto& c) { c.OnRinging(n); });
    }
    void OnCallTimerTick() override {
        With([](auto& c) { c.OnCallTimerTick(); });
    }
    void SendBalanceRequest() override {
        With([](auto& c) { c.SendBalanceRequest(); });
    }

  private:
    template <typename F>
    void With(F f) {
        if (cost_) {
            f(*cost_);
        }
    }
    std::unique_ptr<services::CCallCost>& cost_;
};

// Sets up the window's parts before the skin is loaded. The number field accepts phone input up to
// 22 characters, and its owner callback reports no active call until logic_ exists.
COrvaneDlg::COrvaneDlg(app::ClientSettings* settings, Environment environment)
    : CSkinDialog(nullptr), settings_(settings), env_(std::move(environment)) {
    SetMessageBoxService(&env_.messageBoxes);
    numberField_ = std::make_unique<skin::CColorEdit>(this);
    numberField_->SetInputMode(skin::CColorEdit::kModePhone);
    numberField_->SetMaxLength(22);
    numberField_->SetLengthCheck(true);
    numberField_->SetOwner(
        {&Messages(), &env_.messageBoxes, [this] { return logic_ && logic_->CallActive(); }});

    // The stored language file name is used when present. A missing key or an empty name falls
    // back to "language.leg".
    settingsKey_ = app::CLoadReg::OpenSettingsKey(app::kSettingsKeyPath);
    languageFile_ = settingsKey_ ? app::LoadLanguageFileName(*settingsKey_) : "";
    if (languageFile_.empty()) {
        languageFile_ = "language.leg";
    }

    // The answer and refuse actions dereference logic_, which is created at the end of this
    // constructor. They run only when the dialog answers or refuses.
    inbound_ =
        std::make_unique<CInboundDlg>(languageFile_, this,
                                      CInboundDlg::Actions{[this] { logic_->AnswerIncoming(); },
                                                           [this] { logic_->StopRinging(); }});
    programFolder_ = env_.folders.programDir();

    // The ports come before the logic because the logic receives references to them.
    clientPort_ = std::make_unique<ClientPort>(client_, *settings_);
    tonePort_ = std::make_unique<TonePort>([this]() -> media::CPlayWave& { return Player(); });
    costPort_ = std::make_unique<CostPort>(callCost_);
    ringFilePort_ = std::make_unique<RingFilePort>(env_.messageBoxes);
    // profile_ is passed by reference and stays empty until OnInitDialog fills it from the skin's
    // branding.
    logic_ = std::make_unique<PhoneCallLogic>(
        PhoneCallLogic::Ports{*clientPort_, *this, *tonePort_, ringFilePort_.get(), *costPort_},
        *settings_, profile_);
}

// Teardown runs in a fixed order. The logic shuts down while the client still exists, so its last
// actions can reach it, and the transfer component goes last because the services above use it.
COrvaneDlg::~COrvaneDlg() {
    KillTimer(kTimerService);
    settingsKey_.reset();
    logic_->Shutdown();
    client_.reset();
    player_.reset();
    ringFilePort_.reset();
    inbound_.reset();
    login_.reset();
    callCost_.reset();
    content_.reset();
    webDialogs_.clear();
    callLog_.reset();
    // The phone book's requests run on the transfer component: both go before it.
    phoneBookService_.reset();
    upgradeView_.reset();
    phoneBook_.reset();
    tray_.reset();
    notifier_.reset();
    transfer_.reset();
}

// A wave system supplied by the environment is moved in on first use; otherwise the default one is
// created. Later calls reuse the same player.
media::CPlayWave& COrvaneDlg::Player() {
    // Opened on first use: probing the sound system would otherwise delay the window.
    if (!player_) {
        waves_ = env_.waves ? std::move(env_.waves) : media::wave::makeDefaultWaveSystem();
        player_ = std::make_unique<media::CPlayWave>(settings_->audioDevice, *waves_, &Messages(),
                                                     env_.messageBoxes, LanguageText);
    }
    return *player_;
}

// The skin is read from the user's skin folder, and the container from the installed skin folder.
// If the skin fails to load, a close is posted and false returned, and the rest of the set-up is
// skipped.
bool COrvaneDlg::OnInitDialog() {
    const auto skin_folder = env_.folders.userSkinDir();
    SetSkinFolder(skin_folder);
    SetSkinContainerPath(env_.folders.installedSkinDir() / "skin.sk");
    SetSkinFileName("skin.ini");
    SetUnpackSkin(true);
    if (!InitSkin()) {
        Messages().post(services::WM_CLOSE, 0, 0);
        return false;
    }
    // Has to come right after the skin load: ProviderCaFile and the services created below read
    // profile_.
    profile_ = Branding();
    setWindowTitle(QString::fromStdString(LanguageText("APP_NAME")));
    const auto icon = skin_folder / "appicon.ico";
    if (std::filesystem::exists(icon)) {
        setWindowIcon(QIcon(QString::fromStdString(icon.string())));
    }
    // The tray icon looks for a tray host on the session bus: that waits until the window is up.
    QTimer::singleShot(0, this, [this] { CreateTrayAndNotifier(); });

    // Loads the stored settings before the services are created and before the credential check
    // below reads them.
    ReapplySettings();
    services::TransferConfig transfer_config;
    transfer_config.mainWindow = &Messages();
    transfer_config.messageBox = &env_.messageBoxes;
    transfer_config.caFile = ProviderCaFile();
    transfer_ = std::make_unique<services::CAutoUpgrade>(transfer_config);
    // Created when missing: the exchanges write their answers there.
    const auto app_data = services::ApplicationDataFolder(env_.folders);
    // The cost and login services share session_ and the transfer component, which is why
    // transfer_ is created first.
    callCost_ = std::make_unique<services::CCallCost>(
        services::CCallCost::Context{*settings_, profile_, session_, *transfer_, *this, app_data});
    login_ = std::make_unique<services::CLoginService>(services::CLoginService::Context{
        *settings_, profile_, session_, *transfer_, &Messages(), *this, *this, app_data});

    // Stored credentials with the enabled md value start the service at once. Otherwise the login
    // dialog opens from a 50 ms timer, which can fire only once exec is running the window.
    if (settings_->md == app::kCredentialsEnabledMd && !settings_->userId.empty() &&
        !settings_->pin.empty()) {
        StartOrLogIn();
    } else {
        SetTimer(kTimerLogin, 50);
    }
    SetTimer(kTimerRepaint, 500);
    SetLabelText("CALL_TIMER", "00:00:00");
    // Only call-cost mode 7 also resets the second timer label.
    if (settings_->dialerSettings[app::kCallCostMode] == 7) {
        SetLabelText("CALL_TIMER_2", "00:00:00");
    }
    return true;
}

// Empty and absolute names are returned unchanged. A relative name such as "ca.pem" resolves to
// the user's skin folder when the file exists there, otherwise to the installed skin folder. An
// error while checking counts as missing.
std::filesystem::path COrvaneDlg::ProviderCaFile() const {
    const std::filesystem::path named = profile_.caFile;
    if (named.empty() || named.is_absolute()) {
        return named;
    }
    // The user's copy of the skin first, then the one shipped with the program.
    const auto user_copy = env_.folders.userSkinDir() / named;
    std::error_code error;
    return std::filesystem::exists(user_copy, error) ? user_copy
                                                     : env_.folders.installedSkinDir() / named;
}

// The result of OnInitDialog is not checked: on failure it has already posted a close, which the
// running dialog then handles.
int COrvaneDlg::RunModal() {
    OnInitDialog();
    return exec();
}

// In XML login mode only the login request is sent, and its response arrives later as
// WM_LOGIN_RESPONSE. Otherwise the service starts directly and the status shows online.
void COrvaneDlg::StartOrLogIn() {
    if (settings_->xmlLoginMode != 0) {
        login_->SendLogin();
        return;
    }
    StartPhoneService();
    SetLabelText("Call_STATUS", LanguageText("ONLINE_STATUS_LABEL"));
}

// Only kLoginClosedAtStart closes the window. Any other code, including a confirmed login, goes on
// to StartOrLogIn.
void COrvaneDlg::RunLoginFlow() {
    const int code = ShowLoginDialog();
    if (code == kLoginClosedAtStart) {
        Messages().post(services::WM_CLOSE, 0, 0);
        return;
    }
    StartOrLogIn();
}

// Without a login callback the result counts as closed at start, so RunLoginFlow closes the
// window.
int COrvaneDlg::ShowLoginDialog() {
    if (!loginDialog_) {
        return kLoginClosedAtStart;
    }
    const bool hide_main = settings_->showLoginOnly != 0;
    if (hide_main) {
        hide();
    }
    // The logic knows the login dialog is open while it runs. The texts are re-read afterwards
    // because the dialog can change the language.
    logic_->SetLoginOpen(true);
    const int code = loginDialog_(*settings_);
    logic_->SetLoginOpen(false);
    ReapplyTexts();
    if (hide_main) {
        show();
    }
    return code;
}

// Without XML login, the stored ID and PIN become the session's account and are provisioned here,
// and the tunnel is marked in use.
void COrvaneDlg::StartPhoneService() {
    const bool xml_login = settings_->xmlLoginMode != 0;
    if (!xml_login) {
        session_.accountUser = settings_->userId;
        session_.accountPin = settings_->pin;
        services::ProvisionNonXmlLogin(profile_, *settings_, session_);
        logic_->SetTunnelInUse(true);
    }
    // Content requests carry the logged-in user's ID.
    if (!content_ || contentUserId_ != settings_->userId) {
        CreateContentService();
    }
    const sip::EngineConfig config = EngineConfigFromSettings(*settings_);
    const bool first_start = !logic_->ServiceStarted();
    // The client is created only on the first start. A SIP port of 0 drops the client again and
    // leaves the service not started, so the next call starts over.
    if (first_start) {
        sip::ClientOptions options;
        if (env_.callMedia) {
            options.mediaFactory = env_.callMedia;
        }
        client_ = std::make_unique<sip::CSIPClient>(static_cast<uint16_t>(config.localSipPort),
                                                    &Messages(), env_.messageBoxes, options);
        if (client_->SipPort() == 0) {
            client_.reset();
            return;
        }
        logic_->SetServiceStarted(true);
        if (!xml_login) {
            // On a first start without XML login, tunnel profile 1 is selected.
            SelectTunnelProfile(1);
        }
    }
    // Runs on every start and restart: the client restarts with the session's account and the
    // current engine configuration.
    client_->Start(session_.accountUser, session_.accountPin, config);
    client_->SetPtime(config.ptime, settings_->jitterBuffer);
    client_->SetOnlySelectedCodec(config.onlySelectedCodec);
    client_->SetTunnel(config.tunnel);
    logic_->SetDidNumber(session_.didNumber);
    // The network test call decides the route; its result registers the number.
    client_->Call(sip::kTestCallNumber, settings_->codec, true);
    // A first start sets up the 60 s service timer. A restart asks for the balance instead, if the
    // cost service exists.
    if (first_start) {
        SetTimer(kTimerService, 60000);
    } else if (callCost_) {
        callCost_->SendBalanceRequest();
    }
}

void COrvaneDlg::SelectTunnelProfile(int profile) {
    // The logic returns the profile it actually selected, and the session records that value.
    session_.tunnelProfile = logic_->SelectTunnelProfile(profile);
}

bool COrvaneDlg::Dial() {
    return logic_->Dial(numberField_->text().toStdString());
}

// The player sees each message first and can claim it. Messages not listed go to the content
// handler, then to the base dialog.
long COrvaneDlg::HandleMessage(uint32_t msg, skin::WPARAM w, skin::LPARAM l) {
    if (player_ && player_->WindowProc(msg, w, l)) {
        return 0;
    }
    switch (msg) {
        case sip::WM_SIP_EVENT:
            // The event number travels in w; l equal to 1 sets the flag.
            logic_->OnSipEvent(static_cast<int>(w), l == 1);
            return 0;
        case sip::WM_SIP_TEST_RESULT:
            // The DID number is refreshed from the session before the test result is handled,
            // because that result registers the number.
            logic_->SetDidNumber(session_.didNumber);
            logic_->OnTestResult(w == 1);
            return 0;
        case sip::WM_SIP_CONTROL_DATAGRAM:
            OnClickToCall();
            return 0;
        case sip::WM_SIP_SOCKET_FAILED:
            // A socket failure opens the proxy page. OpenSettings lets any specific page open
            // whatever the call state.
            OpenSettings(kPageProxy);
            return 0;
        case sip::WM_SIP_CALL_TIMEOUT:
            Notify(LanguageText("IDS_NOTIFICATION_GENERAL"));
            return 0;
        case skin::WM_NUMBER_FIELD_KEY:
            logic_->OnKey(static_cast<char>(w));
            return 0;
        case services::WM_CLOSE:
            OnWindowClose();
            return 0;
        case services::WM_SHOW_LOGIN_AGAIN:
            RunLoginFlow();
            return 0;
        case services::WM_LOGIN_RESPONSE:
            if (login_) {
                login_->OnLoginResponse();
            }
            return 0;
        case services::WM_BALANCE_RESPONSE:
            if (callCost_) {
                callCost_->OnBalanceResponse();
            }
            return 0;
        case WM_NOTIFIER_TEXT_CLICK:
        case WM_NOTIFIER_OTHER_CLICK:
            OnNotifierClick(msg == WM_NOTIFIER_TEXT_CLICK);
            return 0;
        case services::WM_SHOW_WHATS_NEW:
            ShowWhatsNew();
            return 0;
        case services::WM_RATE_RESPONSE:
            if (callCost_) {
                callCost_->OnRateResponse();
            }
            return 0;
        default:
            if (HandleContentMessage(msg, w)) {
                return 0;
            }
            return CSkinDialog::HandleMessage(msg, w, l);
    }
}

void COrvaneDlg::OnClickToCall() {
    if (!client_) {
        return;
    }
    // Fetched even when ignored, so a stale number is never dialled later.
    const std::string number = client_->FetchControlText();
    // The number is dropped when it is empty, when a call is active or when the service has not
    // started.
    if (number.empty() || logic_->CallActive() || !logic_->ServiceStarted()) {
        return;
    }
    numberField_->setText(QString::fromStdString(number));
    Dial();
}

// The logic sees each timer first. The login and repaint timers are handled here only when the
// logic does not claim them, and the login timer is killed so the dialog opens once.
int COrvaneDlg::OnTimerHook(int id) {
    if (!logic_->OnTimer(id)) {
        if (id == kTimerLogin) {
            KillTimer(kTimerLogin);
            RunLoginFlow();
        } else if (id == kTimerRepaint) {
            numberField_->update();
        }
    }
    return CSkinDialog::OnTimerHook(id);
}

void COrvaneDlg::OpenSettings(int page) {
    // The socket-failure page opens whatever the call and service state.
    if (page == 0 && (logic_->CallActive() || !logic_->ServiceStarted())) {
        return;
    }
    Player();  // the microphone test shares the window's sound devices
    // The ring-tone callbacks go to the ring-file port. Player() above has just made waves_
    // non-null.
    CSettingsDlg::Sound sound{
        [this](const std::string& file, int device) {
            return ringFilePort_->PlayWavFileLoop(file, device);
        },
        [this](const std::string& file, int device) {
            return ringFilePort_->PlayWavFile(file, device);
        },
        [this] { ringFilePort_->StopPlayLoop(); },
        [this] { return ringFilePort_->DeviceNames(); },
        [this](const std::string& name) { return ringFilePort_->DeviceIndex(name); },
        waves_.get(),
        &env_.messageBoxes};
    CSettingsDlg dialog(this, settings_, languageFile_, std::move(sound));
    logic_->SetSettingsOpen(true);
    // The voice engine is released while the dialog is open.
    if (client_) {
        client_->ReleaseVoiceEngine();
    }
    bool shown = dialog.OnInitDialog();
    if (shown && page != 0) {
        dialog.ShowPage(page);
    }
    // A dialog that fails to initialise counts as cancelled and is never shown.
    const int result = shown ? dialog.exec() : CSettingsDlg::kCancel;
    logic_->SetSettingsOpen(false);
    ReapplyTexts();
    // On OK, the new device index is applied and the service restarts with the new settings; on a
    // first start, this creates the client.
    if (result == CSettingsDlg::kOk) {
        if (player_) {
            player_->SetDeviceIndex(settings_->audioDevIndex);
        }
        StartPhoneService();
    } else if (client_) {
        // The voice engine paused for the dialog comes back however the dialog was left.
        client_->ReCreateVoiceEngine(settings_->audioDevice, settings_->audioDevIndex);
    }
}

// Allowed only when no call is active and the service has started. The dialog runs with
// change_of_user set, and only a confirmed login clears the DID label and logs in again.
void COrvaneDlg::ChangeUser() {
    if (logic_->CallActive() || !logic_->ServiceStarted()) {
        return;
    }
    const bool hide_main = settings_->showLoginOnly != 0;
    if (hide_main) {
        hide();
    }
    logic_->SetLoginOpen(true);
    const int result = RunLoginDialog(*this, *settings_, true);
    if (hide_main) {
        show();
    }
    logic_->SetLoginOpen(false);
    ReapplyTexts();
    if (result == kLoginConfirmed) {
        SetLabelText("DID_NUMBER", "");
        StartOrLogIn();
    }
}

void COrvaneDlg::OnPhoneNumberInfo(int number, std::string, std::string, std::string, std::string,
                                   std::string background, skin::SkinRect rect, std::string,
                                   std::string text_color) {
    // Only skin slot 1 sets up the number field. Its colours come from the skin's colour strings.
    if (number != 1) {
        return;
    }
    numberField_->SetBackgroundColor(skin::ToQColor(skin::ParseSkinColor(background)));
    numberField_->SetTextColor(skin::ToQColor(skin::ParseSkinColor(text_color)));
    // A rectangle without positive width and height leaves the field's geometry and visibility
    // unchanged.
    if (rect.width() > 0 && rect.height() > 0) {
        numberField_->setGeometry(rect.left, rect.top, rect.width(), rect.height());
        numberField_->show();
    }
}

void COrvaneDlg::OnWindowClose() {
    // Once EndDialog has run, close requests are ignored. Before that, the logic decides what a
    // close means.
    if (!ending_) {
        logic_->OnClose();
    }
}

void COrvaneDlg::closeEvent(QCloseEvent* event) {
    if (ending_) {
        event->accept();
        return;
    }
    // The close is refused here and passed to the logic. Only after EndDialog has set ending_ does
    // a close event go through.
    event->ignore();
    OnWindowClose();
}

void COrvaneDlg::EndDialog() {
    // ending_ is set before done, so every later close is accepted and no longer reaches the
    // logic.
    ending_ = true;
    done(0);
}

// ---- ServiceView ----

void COrvaneDlg::SetLabelText(const std::string& label, const std::string& text) {
    CSkinDialog::SetLabelText(label, QString::fromStdString(text));
}

void COrvaneDlg::SetSkinElementText(const std::string& element, const std::string& text) {
    // Skin elements are set through the same label setter as labels.
    CSkinDialog::SetLabelText(element, QString::fromStdString(text));
}

void COrvaneDlg::ShowMessage(const std::string& text, services::MessageIcon icon) {
    // The title is always the application name, and any icon other than error shows as
    // information.
    env_.messageBoxes.show({LanguageText("APP_NAME"), text,
                            icon == services::MessageIcon::kError
                                ? platform::MessageBoxIcon::Error
                                : platform::MessageBoxIcon::Information});
}

void COrvaneDlg::OpenAudioSettings() {
    OpenSettings(kPageAudio);
}

void COrvaneDlg::ShowMainWindow(bool visible) {
    setVisible(visible);
}

// Each busy call pushes a wait cursor and each call with false pops one, so the calls have to come
// in pairs.
void COrvaneDlg::SetBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void COrvaneDlg::ClearStatusText() {
    SetLabelText("Call_STATUS", "");
}

void COrvaneDlg::ReapplySettings() {
    // Without a settings key nothing is reloaded. Otherwise the stored values, with the proxies
    // listed in the skin's settings_skin.ini, overwrite *settings_.
    if (settingsKey_) {
        const app::ProxyList proxies =
            app::ProxyList::FromSkinFile(SkinFolder() / "settings_skin.ini");
        app::LoadSettings(*settingsKey_, {profile_, proxies, app::ResolveFirstIPv4, {}},
                          *settings_);
    }
}

// ---- PhoneWindowSide ----

std::string COrvaneDlg::Text(const std::string& key) {
    return LanguageText(key);
}

// Run is modal and returns only after the call was answered or refused, or the dialog was closed
// from outside.
void COrvaneDlg::ShowIncomingCall(const CallerTexts& caller) {
    inbound_->SetCallerInfo(caller);
    inbound_->Run();
}

void COrvaneDlg::CloseIncomingCall() {
    // inbound_ is checked because the destructor resets it.
    if (inbound_) {
        inbound_->CloseFromOutside();
    }
}

bool COrvaneDlg::FileExists(const std::string& path) {
    // Only regular files count. Directories and any error while checking give false.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace orvane::ui
