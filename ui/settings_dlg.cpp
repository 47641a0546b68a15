/*
 * Edits the main window's ClientSettings record through five skin pages of labels and Qt controls.
 * OnInitDialog loads the skin, translates the labels, opens the settings key, fills the lists and
 * loads the controls from the record, shows the current page and starts a refresh timer. Ring-tone
 * preview, speaker test and microphone test run through timers and wave messages. Their busy_ flag
 * makes OnSkinButton and reject ignore input. OnOk hands the port fields to ValidatePorts. Only
 * when they pass does it write every control back to the record, apply the language choice, store
 * the settings and close with kOk.
 */
#include "ui/settings_dlg.h"

#include "app/language_setting.h"
#include "app/proxy_list.h"
#include "app/settings_store.h"
#include "services/service_messages.h"
#include "ui/language_text.h"

namespace orvane::ui {
namespace {

// Timer ids given to SetTimer and KillTimer and told apart in OnTimerHook.
constexpr int kRefreshTimer = 207;
constexpr int kSpeakerTestTimer = 209;
constexpr int kRecordingLimitTimer = 210;
constexpr int kRecordingStartTimer = 211;
// FillLists names the sites from 1 up to this count.
constexpr int kSiteCount = 6;
// The stored sound device index lies in 0 to 20; anything else stores 0.
constexpr int kMaxDeviceIndex = 20;

// fromStdString reads the bytes as UTF-8.
QString QText(const std::string& text) {
    return QString::fromStdString(text);
}

// Each name is both the skin label id and the language key looked up for its text in OnInitDialog.
struct PageContents {
    std::vector<const char*> labels;
};

// Built once on the first call and keyed by page number. ShowPage hides every label listed here
// and then shows those of one page.
const std::map<int, PageContents>& Pages() {
    static const std::map<int, PageContents> pages = {
        {kPageAudio, {{"AUDIO_CARDS_LABEL", "RECORD_STATUS_LABEL", "SP_STATUS_LABEL"}}},
        {kPageBandwidth,
         {{"CODEC_LABEL", "PTIME_LABEL", "USE_SELECTED_CODEC_LABEL", "RTP_LOW_PORT_LABEL",
           "RTP_HIGN_PORT_LABEL"}}},
        {kPageProxy,
         {{"VOID_SITES_LABEL", "SIP_PORT_LABEL", "LOCAL_PORT_LABEL", "VPN_PORT_LABEL",
           "VPN_CHECK"}}},
        {kPageRingTone, {{"RINGTOME_LABEL"}}},
        {kPageGeneral, {{"GENERAL_SETTINGS_LABEL", "INTERFACE_LANGUAGE_LABEL"}}},
    };
    return pages;
}

// Reads a port field; text that is no number counts as 0, which the rules refuse.
long long PortNumber(const QString& text) {
    bool ok = false;
    // Surrounding spaces are trimmed, so " 5060 " gives 5060 and "50x" gives 0.
    const long long value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

}  // namespace

CSettingsDlg::CSettingsDlg(skin::CSkinDialog* main_window, app::ClientSettings* settings,
                           std::string language_file, Sound sound)
    : CSkinDialog(main_window, main_window),
      settings_(settings),
      languageFile_(std::move(language_file)),
      sound_(std::move(sound)),
      ringTones_(this),
      devices_(this),
      play_(this),
      stop_(this),
      speakerTest_(this),
      record_(this),
      playRecording_(this),
      sites_(this),
      localPort_(this),
      tunnel_(this),
      tunnelPort_(this),
      codecs_(this),
      rtpLow_(this),
      rtpHigh_(this),
      bandwidth_(this),
      onlyCodec_(this),
      proxyPort_(this),
      languages_(this) {
    SetSkinFileName("settings_skin.ini");
    SetUnpackSkin(false);
    proxyPort_.setEditable(true);
    // activated fires only on a user choice, so the setCurrentIndex in LoadControls does not
    // rebuild the codec list a second time.
    QObject::connect(&bandwidth_, &QComboBox::activated, this,
                     [this](int position) { OnBandwidthChosen(position); });
    QObject::connect(&play_, &QPushButton::clicked, this, [this] { PlayRingTone(); });
    QObject::connect(&stop_, &QPushButton::clicked, this, [this] { StopRingTone(); });
    QObject::connect(&speakerTest_, &QPushButton::clicked, this, [this] { StartSpeakerTest(); });
    QObject::connect(&record_, &QPushButton::clicked, this, [this] { StartMicrophoneTest(); });
    // Only a running ring-tone loop, marked by an enabled stop button, is stopped when the row
    // changes. A speaker or microphone test that set busy_ is left alone.
    QObject::connect(&ringTones_, &QListWidget::currentRowChanged, this, [this] {
        if (busy_ && !stop_.isEnabled()) {
            return;
        }
        if (stop_.isEnabled()) {
            StopRingTone();
        }
    });
    // Nothing plays yet. From now on the stop button's enabled state is what marks a running loop.
    stop_.setEnabled(false);
}

CSettingsDlg::~CSettingsDlg() = default;

bool CSettingsDlg::OnInitDialog() {
    // The skin folder must be set before InitSkin, because InitSkin loads the skin from it.
    if (MainWindow() != nullptr) {
        SetSkinFolder(MainWindow()->SkinFolder());
        SetSkinContainerPath(MainWindow()->SkinFolder() / "skin.sk");
    }
    if (!InitSkin()) {
        // On a skin failure the dialog closes itself through a posted close message.
        Messages().post(services::WM_CLOSE, 0, 0);
        return false;
    }
    for (const auto& [page, contents] : Pages()) {
        for (const char* label : contents.labels) {
            const std::string text = LanguageText(label);
            // An empty translation keeps the text the skin itself gives the label.
            if (!text.empty()) {
                SetLabelText(label, QText(text));
            }
        }
    }
    // key_ may stay empty. The record is then still updated on OK, but no language choice or
    // settings are stored.
    key_ = app::CLoadReg::OpenSettingsKey(app::kSettingsKeyPath);
    // The lists must be filled before LoadControls selects entries in them by index.
    FillLists();
    LoadControls();
    ShowPage(page_);
    SetTimer(kRefreshTimer, 500);
    // Without both services there is no recording object, and BeginRecording then just restores
    // the buttons.
    if (sound_.waves != nullptr && sound_.boxes != nullptr) {
        // Created after FillLists so that the device index is the stored device's position.
        recording_ =
            std::make_unique<media::CRecording>(&Messages(), devices_.currentIndex(), *sound_.waves,
                                                *sound_.boxes, LanguageText("APP_NAME"));
    }
    return true;
}

// Rows hold the built-in tones first and then the downloaded ones, in FillLists order. With 3
// built-in and 2 downloaded tones, row 4 gives downloaded[1], while row 5 or -1 gives an empty
// name.
std::string CSettingsDlg::SelectedRingToneFile() const {
    const int row = ringTones_.currentRow();
    const auto& built_in = settings_->builtInRingTones;
    const auto& downloaded = settings_->downloadedRingTones;
    if (row < 0) {
        return {};
    }
    const auto index = static_cast<size_t>(row);
    if (index < built_in.size()) {
        return built_in[index];
    }
    return index - built_in.size() < downloaded.size() ? downloaded[index - built_in.size()]
                                                       : std::string();
}

void CSettingsDlg::SetStatus(const char* label, const char* key) {
    SetLabelText(label, QText(LanguageText(key)));
}

void CSettingsDlg::SetTestButtonsEnabled(bool enabled) {
    play_.setEnabled(enabled);
    record_.setEnabled(enabled);
    speakerTest_.setEnabled(enabled);
}

void CSettingsDlg::PlayRingTone() {
    // busy_ blocks closing and page changes until StopRingTone.
    busy_ = true;
    if (sound_.playLoop) {
        // The loop plays on the device chosen in the list until StopRingTone calls stopLoop.
        sound_.playLoop(SelectedRingToneFile(), devices_.currentIndex());
    }
    play_.setEnabled(false);
    stop_.setEnabled(true);
}

void CSettingsDlg::StopRingTone() {
    if (sound_.stopLoop) {
        sound_.stopLoop();
    }
    play_.setEnabled(true);
    stop_.setEnabled(false);
    busy_ = false;
}

void CSettingsDlg::StartSpeakerTest() {
    // The test buttons are disabled so no second test overlaps this one.
    SetTestButtonsEnabled(false);
    SetStatus("SP_STATUS_LABEL", "SP_TEST_STATUS_LABEL2");
    busy_ = true;
    if (sound_.playOnce) {
        sound_.playOnce((SkinFolder() / "sptest.wav").string(), devices_.currentIndex());
    }
    // After 5 seconds OnTimerHook calls EndSpeakerTest, which stops the sound and restores the
    // buttons.
    SetTimer(kSpeakerTestTimer, 5000);
}

void CSettingsDlg::EndSpeakerTest() {
    if (sound_.stopLoop) {
        sound_.stopLoop();
    }
    // The timer is killed so the test ends just once.
    KillTimer(kSpeakerTestTimer);
    SetTestButtonsEnabled(true);
    // SetTestButtonsEnabled turns play back on, so stop is turned off to match.
    stop_.setEnabled(false);
    SetStatus("SP_STATUS_LABEL", "SP_TEST_STATUS_LABEL1");
    busy_ = false;
}

void CSettingsDlg::StartMicrophoneTest() {
    SetStatus("RECORD_STATUS_LABEL", "RECORD_STATUS_LABEL2");
    record_.setEnabled(false);
    speakerTest_.setEnabled(false);
    // The status is shown first. Recording starts 500 ms later in BeginRecording, and busy_ is
    // only set there.
    SetTimer(kRecordingStartTimer, 500);
}

void CSettingsDlg::BeginRecording() {
    KillTimer(kRecordingStartTimer);
    busy_ = true;
    // On success, recorded data arrives as MM_WIM_DATA in HandleMessage. The 9-second limit timer
    // ends the test if that path does not.
    if (recording_ && recording_->StartRecording(devices_.currentIndex())) {
        SetTimer(kRecordingLimitTimer, 9000);
        SetStatus("RECORD_STATUS_LABEL", "RECORD_STATUS_LABEL1");
        return;
    }
    // The recording could not start or no recording object exists, so the test buttons are
    // restored at once.
    record_.setEnabled(true);
    speakerTest_.setEnabled(true);
    busy_ = false;
    SetStatus("RECORD_STATUS_LABEL", "RECORD_STATUS_LABEL1");
}

// Playback done or the time limit reached: the dialog is usable again.
void CSettingsDlg::EndMicrophoneTest() {
    if (recording_) {
        recording_->StopRecording();
        recording_->StopPlayback();
    }
    KillTimer(kRecordingLimitTimer);
    record_.setEnabled(true);
    speakerTest_.setEnabled(true);
    busy_ = false;
    SetStatus("RECORD_STATUS_LABEL", "RECORD_STATUS_LABEL1");
}

long CSettingsDlg::HandleMessage(uint32_t msg, skin::WPARAM w, skin::LPARAM l) {
    // The recording buffer is done: recording stops and the take is played back. MM_WOM_DONE then
    // ends the test, or the test ends now if playback cannot start.
    if (msg == media::wave::MM_WIM_DATA && recording_) {
        recording_->StopRecording();
        SetStatus("RECORD_STATUS_LABEL", "RECORD_STATUS_LABEL3");
        if (!recording_->PlayRecording()) {
            EndMicrophoneTest();
        }
        return 0;
    }
    if (msg == media::wave::MM_WOM_DONE && recording_) {
        EndMicrophoneTest();
        return 0;
    }
    // Every other message, and wave messages without a recording object, go to the skin dialog.
    return CSkinDialog::HandleMessage(msg, w, l);
}

void CSettingsDlg::FillLists() {
    bandwidth_.clear();
    for (const char* key : {"BANDWIDTH_LOW", "BANDWIDTH_MEDIUM", "BANDWIDTH_HIGH"}) {
        bandwidth_.addItem(QText(LanguageText(key)));
    }
    sites_.clear();
    for (int site = 1; site <= kSiteCount; ++site) {
        sites_.addItem(QString("Voip Site %1").arg(site));
    }
    proxyPort_.clear();
    for (int port : settings_->selectionSipProxyPort) {
        proxyPort_.addItem(QString::number(port));
    }
    devices_.clear();
    const std::vector<std::string> devices =
        sound_.deviceNames ? sound_.deviceNames() : std::vector<std::string>();
    for (const auto& name : devices) {
        devices_.addItem(QText(name));
    }
    // Without any device names the stored device is the only entry, so the list is never empty.
    if (devices.empty()) {
        devices_.addItem(QText(settings_->audioDevice));
    }
    // A stored name not in the list selects the first entry. For example, with A and B listed and
    // C stored, findText gives -1 and the index becomes 0.
    devices_.setCurrentIndex(std::max(0, devices_.findText(QText(settings_->audioDevice))));
    ringTones_.clear();
    // Built-in tones come before downloaded ones, the order SelectedRingToneFile relies on. Only
    // the file stem is shown, so "/x/ring.wav" appears as "ring".
    for (const auto* list : {&settings_->builtInRingTones, &settings_->downloadedRingTones}) {
        for (const auto& file : *list) {
            ringTones_.addItem(QText(std::filesystem::path(file).stem().string()));
        }
    }
    languageList_ = skin::FindLanguages(SkinFolder());
    const skin::LanguageChoices choices = skin::FillLanguageList(languageList_, languageFile_);
    languages_.clear();
    for (const auto& name : choices.names) {
        languages_.addItem(QText(name));
    }
    languages_.setCurrentIndex(choices.selected);
}

void CSettingsDlg::LoadControls() {
    const app::ClientSettings& s = *settings_;
    // shownBandwidth_ records which bandwidth the codec list was built for, so OnBandwidthChosen
    // can map the codec when the user picks another.
    shownBandwidth_ = s.bandwidth;
    bandwidth_.setCurrentIndex(s.bandwidth);
    codecs_.clear();
    for (const auto& codec : CodecChoices(s.bandwidth)) {
        codecs_.addItem(QText(codec));
    }
    // CodecPosition maps the stored codec onto the list of this bandwidth.
    codecs_.setCurrentIndex(CodecPosition(s.codec, s.bandwidth));
    sites_.setCurrentIndex(s.sipProxy);
    proxyPort_.setEditText(QString::number(s.sipProxyPort));
    localPort_.setText(QString::number(s.localPort));
    tunnel_.setChecked(s.vpnActivated != 0);
    tunnelPort_.setText(QString::number(s.vpnPort));
    rtpLow_.setText(QString::number(s.rtpPortLow));
    rtpHigh_.setText(QString::number(s.rtpPortHigh));
    onlyCodec_.setChecked(s.isOnlySelectedCodec != 0);
    ringTones_.setCurrentRow(s.rt);
}

void CSettingsDlg::OnBandwidthChosen(int position) {
    // The codec must be mapped before clear(), because clearing the list drops its current index.
    const int codec = CodecAfterBandwidthChange(shownBandwidth_, position, codecs_.currentIndex());
    shownBandwidth_ = position;
    codecs_.clear();
    for (const auto& name : CodecChoices(position)) {
        codecs_.addItem(QText(name));
    }
    codecs_.setCurrentIndex(codec);
}

// All labels and controls of every page are hidden first, then only the given page's are shown. An
// unknown page number leaves everything hidden but is still recorded in page_.
void CSettingsDlg::ShowPage(int page) {
    for (const auto& [number, contents] : Pages()) {
        for (const char* label : contents.labels) {
            ShowLabel(label, false);
        }
    }
    const std::map<int, std::vector<QWidget*>> controls = {
        {kPageAudio, {&devices_, &speakerTest_, &record_, &playRecording_}},
        {kPageBandwidth, {&bandwidth_, &codecs_, &onlyCodec_, &rtpLow_, &rtpHigh_}},
        {kPageProxy, {&sites_, &proxyPort_, &localPort_, &tunnel_, &tunnelPort_}},
        {kPageRingTone, {&ringTones_, &play_, &stop_}},
        {kPageGeneral, {&languages_}},
    };
    for (const auto& [number, widgets] : controls) {
        for (QWidget* widget : widgets) {
            widget->hide();
        }
    }
    page_ = page;
    if (const auto it = Pages().find(page); it != Pages().end()) {
        for (const char* label : it->second.labels) {
            ShowLabel(label, true);
        }
    }
    if (const auto it = controls.find(page); it != controls.end()) {
        for (QWidget* widget : it->second) {
            widget->show();
        }
    }
}

// The values are kept as long long so that out-of-range numbers reach ValidatePorts whole. The
// tunnel port is read even when the tunnel is off.
void CSettingsDlg::ReadControls(PortValues& ports) {
    ports.localPort = PortNumber(localPort_.text());
    ports.rtpLow = PortNumber(rtpLow_.text());
    ports.rtpHigh = PortNumber(rtpHigh_.text());
    ports.sipProxyPort = PortNumber(proxyPort_.currentText());
    ports.tunnelOn = tunnel_.isChecked();
    ports.tunnelPort = PortNumber(tunnelPort_.text());
}

QWidget* CSettingsDlg::FieldWidget(PortField field) {
    switch (field) {
        case PortField::kSipProxyPort:
            return &proxyPort_;
        case PortField::kLocalPort:
            return &localPort_;
        case PortField::kRtpLow:
            return &rtpLow_;
        case PortField::kRtpHigh:
            return &rtpHigh_;
        case PortField::kTunnelPort:
            return &tunnelPort_;
        // kNone gives no widget, so no field takes focus.
        case PortField::kNone:
            return nullptr;
    }
    return nullptr;
}

bool CSettingsDlg::OnOk() {
    PortValues ports;
    ReadControls(ports);
    const PortCheck check = ValidatePorts(ports);
    // On a failed rule the message is shown, the named field takes focus and its page opens. The
    // dialog stays open and the record is left unchanged.
    if (!check.valid) {
        ShowError(check.messageKey);
        if (QWidget* field = FieldWidget(check.focus)) {
            field->setFocus();
        }
        if (check.page != kPageStay) {
            ShowPage(check.page);
        }
        return false;
    }
    // The ports have been checked to fit; the record keeps 32-bit values.
    app::ClientSettings& s = *settings_;
    s.localPort = static_cast<int32_t>(ports.localPort);
    s.rtpPortLow = static_cast<int32_t>(ports.rtpLow);
    s.rtpPortHigh = static_cast<int32_t>(ports.rtpHigh);
    s.sipProxyPort = static_cast<int32_t>(ports.sipProxyPort);
    s.vpnActivated = ports.tunnelOn ? 1 : 0;
    // With the tunnel off the stored port is kept. For example, 4000 stored and the box unchecked
    // leaves 4000, whatever the field holds.
    s.vpnPort = static_cast<int32_t>(ports.tunnelOn ? ports.tunnelPort : s.vpnPort);
    s.sipProxy = sites_.currentIndex();
    s.bandwidth = bandwidth_.currentIndex();
    s.codec = codecs_.currentIndex();
    s.isOnlySelectedCodec = onlyCodec_.isChecked() ? 1 : 0;
    s.rt = ringTones_.currentRow();
    s.audioDevice = devices_.currentText().toStdString();
    // The sound component's index for the device name is used when that hook exists; otherwise the
    // position in the list.
    const int device =
        sound_.deviceIndex ? sound_.deviceIndex(s.audioDevice) : devices_.currentIndex();
    s.audioDevIndex = device >= 0 && device <= kMaxDeviceIndex ? device : 0;

    // The store callback reports failure when no settings key is open.
    if (languages_.currentIndex() >= 0) {
        skin::ChangeLanguage(languageList_, languages_.currentIndex(), languageFile_,
                             [this](const std::string& file) {
                                 return key_ && app::StoreLanguageFileName(*key_, file);
                             });
    }
    if (key_) {
        // The proxy list is read from the skin's settings file and saved with the record only when
        // a key is open.
        const app::ProxyList proxies =
            app::ProxyList::FromSkinFile(SkinFolder() / "settings_skin.ini");
        app::SaveSettings(*key_, {Branding(), proxies, app::ResolveFirstIPv4, {}}, s);
    }
    // The refresh timer stops before the dialog ends.
    KillTimer(kRefreshTimer);
    done(kOk);
    return true;
}

void CSettingsDlg::reject() {
    // Escape or close is ignored while a tone or test runs, so it is never cut off by the dialog
    // ending.
    if (busy_) {
        return;
    }
    KillTimer(kRefreshTimer);
    done(kCancel);
}

void CSettingsDlg::OnSkinButton(int number, int, int) {
    if (busy_) {
        return;
    }
    // Button 1 is OK, 2 and 7 cancel, 3 to 6 open pages 1 to 4 (button 5 gives page 3), and 8
    // opens the general page.
    switch (number) {
        case 1:
            OnOk();
            return;
        case 2:
        case 7:
            reject();
            return;
        case 3:
        case 4:
        case 5:
        case 6:
            ShowPage(number - 2);
            return;
        case 8:
            ShowPage(kPageGeneral);
            return;
        default:
            return;
    }
}

void CSettingsDlg::OnControlsInfo(int number, std::string, std::string, std::string, std::string,
                                  std::string, std::string, skin::SkinRect rect, std::string g,
                                  std::string) {
    // Controls are placed by the number the skin reports. Numbers not listed, such as 8, are
    // ignored.
    const std::map<int, QWidget*> placed = {
        {1, &ringTones_},   {2, &devices_},    {3, &play_},       {4, &stop_},
        {5, &speakerTest_}, {6, &record_},     {7, &sites_},      {9, &localPort_},
        {10, &tunnelPort_}, {11, &tunnel_},    {12, &codecs_},    {13, &rtpLow_},
        {14, &rtpHigh_},    {15, &bandwidth_}, {16, &onlyCodec_}, {17, &proxyPort_},
        {20, &languages_},
    };
    const auto it = placed.find(number);
    if (it == placed.end()) {
        return;
    }
    it->second->setGeometry(rect.left, rect.top, rect.width(), rect.height());
    // For push buttons, a non-empty g is looked up as a language key and becomes the caption.
    if (auto* button = qobject_cast<QPushButton*>(it->second); button && !g.empty()) {
        button->setText(QText(LanguageText(g)));
    }
}

int CSettingsDlg::OnTimerHook(int id) {
    if (id == kSpeakerTestTimer) {
        EndSpeakerTest();
    } else if (id == kRecordingStartTimer) {
        BeginRecording();
    } else if (id == kRecordingLimitTimer) {
        EndMicrophoneTest();
    } else if (id == kRefreshTimer) {
        // On the first tick the page is shown again after the skin has had time to place the
        // controls. Each tick then repaints.
        if (firstRefresh_) {
            firstRefresh_ = false;
            ShowPage(page_);
        }
        update();
    }
    // The skin dialog sees every timer id as well.
    return CSkinDialog::OnTimerHook(id);
}

}  // namespace orvane::ui
