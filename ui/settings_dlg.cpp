#include "ui/settings_dlg.h"

#include "app/language_setting.h"
#include "app/proxy_list.h"
#include "app/settings_store.h"
#include "services/service_messages.h"
#include "ui/language_text.h"

namespace orvane::ui {
namespace {

constexpr int kRefreshTimer = 207;
constexpr int kSiteCount = 6;

QString QText(const std::string& text) {
    return QString::fromStdString(text);
}

struct PageContents {
    std::vector<const char*> labels;
};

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
    const long long value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

}  // namespace

CSettingsDlg::CSettingsDlg(skin::CSkinDialog* main_window, app::ClientSettings* settings,
                           std::string language_file)
    : CSkinDialog(main_window, main_window),
      settings_(settings),
      languageFile_(std::move(language_file)),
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
    QObject::connect(&bandwidth_, &QComboBox::activated, this,
                     [this](int position) { OnBandwidthChosen(position); });
}

CSettingsDlg::~CSettingsDlg() = default;

bool CSettingsDlg::OnInitDialog() {
    if (MainWindow() != nullptr) {
        SetSkinFolder(MainWindow()->SkinFolder());
        SetSkinContainerPath(MainWindow()->SkinFolder() / "skin.sk");
    }
    if (!InitSkin()) {
        Messages().post(services::WM_CLOSE, 0, 0);
        return false;
    }
    for (const auto& [page, contents] : Pages()) {
        for (const char* label : contents.labels) {
            const std::string text = LanguageText(label);
            if (!text.empty()) {
                SetLabelText(label, QText(text));
            }
        }
    }
    key_ = app::CLoadReg::OpenSettingsKey(app::kSettingsKeyPath);
    FillLists();
    LoadControls();
    ShowPage(page_);
    SetTimer(kRefreshTimer, 500);
    return true;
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
    devices_.addItem(QText(settings_->audioDevice));
    ringTones_.clear();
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
    shownBandwidth_ = s.bandwidth;
    bandwidth_.setCurrentIndex(s.bandwidth);
    codecs_.clear();
    for (const auto& codec : CodecChoices(s.bandwidth)) {
        codecs_.addItem(QText(codec));
    }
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
    const int codec = CodecAfterBandwidthChange(shownBandwidth_, position, codecs_.currentIndex());
    shownBandwidth_ = position;
    codecs_.clear();
    for (const auto& name : CodecChoices(position)) {
        codecs_.addItem(QText(name));
    }
    codecs_.setCurrentIndex(codec);
}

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
        case PortField::kNone:
            return nullptr;
    }
    return nullptr;
}

bool CSettingsDlg::OnOk() {
    PortValues ports;
    ReadControls(ports);
    const PortCheck check = ValidatePorts(ports);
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
    s.vpnPort = static_cast<int32_t>(ports.tunnelOn ? ports.tunnelPort : s.vpnPort);
    s.sipProxy = sites_.currentIndex();
    s.bandwidth = bandwidth_.currentIndex();
    s.codec = codecs_.currentIndex();
    s.isOnlySelectedCodec = onlyCodec_.isChecked() ? 1 : 0;
    s.rt = ringTones_.currentRow();
    s.audioDevice = devices_.currentText().toStdString();
    s.audioDevIndex = std::max(0, devices_.currentIndex());

    if (languages_.currentIndex() >= 0) {
        skin::ChangeLanguage(languageList_, languages_.currentIndex(), languageFile_,
                             [this](const std::string& file) {
                                 return key_ && app::StoreLanguageFileName(*key_, file);
                             });
    }
    if (key_) {
        const app::ProxyList proxies =
            app::ProxyList::FromSkinFile(SkinFolder() / "settings_skin.ini");
        app::SaveSettings(*key_, {Branding(), proxies, app::ResolveFirstIPv4, {}}, s);
    }
    KillTimer(kRefreshTimer);
    done(kOk);
    return true;
}

void CSettingsDlg::reject() {
    KillTimer(kRefreshTimer);
    done(kCancel);
}

void CSettingsDlg::OnSkinButton(int number, int, int) {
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
    if (auto* button = qobject_cast<QPushButton*>(it->second); button && !g.empty()) {
        button->setText(QText(LanguageText(g)));
    }
}

int CSettingsDlg::OnTimerHook(int id) {
    if (id == kRefreshTimer) {
        if (firstRefresh_) {
            firstRefresh_ = false;
            ShowPage(page_);
        }
        update();
    }
    return CSkinDialog::OnTimerHook(id);
}

}  // namespace orvane::ui
