#pragma once
// CSettingsDlg: the five-page settings dialog. It edits the main window's settings record,
// validates the ports before anything is stored and writes the settings on OK.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/client_settings.h"
#include "app/load_reg.h"
#include "media/recording.h"
#include "skin/language_list.h"
#include "skin/widgets/skin_dialog.h"
#include "ui/core/settings_checks.h"

namespace orvane::ui {

// Sound of the previews and tests, played through the main window's click-to-call
// component; hooks left empty play nothing.
struct SettingsSound {
    std::function<bool(const std::string& file, int device)> playLoop;
    std::function<bool(const std::string& file, int device)> playOnce;
    std::function<void()> stopLoop;
    // The sound devices as the component names them, and the index it gives a name (-1: none);
    // without them the list holds only the stored device.
    std::function<std::vector<std::string>()> deviceNames;
    std::function<int(const std::string& name)> deviceIndex;
    media::wave::WaveSystem* waves = nullptr;      // the microphone test's devices
    platform::MessageBoxService* boxes = nullptr;  // the microphone test's errors
};

class CSettingsDlg final : public skin::CSkinDialog {
  public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    using Sound = SettingsSound;

    CSettingsDlg(skin::CSkinDialog* main_window, app::ClientSettings* settings,
                 std::string language_file, Sound sound = {});
    ~CSettingsDlg() override;

    // Skin, lists and controls from the record; false when the skin could not be loaded.
    bool OnInitDialog();
    void ShowPage(int page);
    int Page() const { return page_; }
    // Button 1: reads the controls, validates and stores; false when a rule failed.
    bool OnOk();

    void OnSkinButton(int number, int left, int bottom) override;
    void OnControlsInfo(int number, std::string a, std::string b, std::string c, std::string e,
                        std::string d, std::string f, skin::SkinRect rect, std::string g,
                        std::string h) override;
    int OnTimerHook(int id) override;
    long HandleMessage(uint32_t msg, skin::WPARAM w, skin::LPARAM l) override;
    bool Busy() const { return busy_; }
    QPushButton& PlayButton() { return play_; }
    QPushButton& StopButton() { return stop_; }
    QListWidget& RingTones() { return ringTones_; }
    std::string GetLanguageFileName() const override { return languageFile_; }

    // The controls, for the window's own use and for tests.
    QLineEdit& LocalPort() { return localPort_; }
    QLineEdit& TunnelPort() { return tunnelPort_; }
    QLineEdit& RtpLow() { return rtpLow_; }
    QLineEdit& RtpHigh() { return rtpHigh_; }
    QCheckBox& Tunnel() { return tunnel_; }
    QComboBox& ProxyPort() { return proxyPort_; }
    QComboBox& Bandwidth() { return bandwidth_; }
    QComboBox& Codecs() { return codecs_; }
    QComboBox& Devices() { return devices_; }

  protected:
    void reject() override;

  private:
    void FillLists();
    void LoadControls();
    void ReadControls(PortValues& ports);
    void OnBandwidthChosen(int position);
    QWidget* FieldWidget(PortField field);
    std::string SelectedRingToneFile() const;
    void PlayRingTone();
    void StopRingTone();
    void StartSpeakerTest();
    void EndSpeakerTest();
    void StartMicrophoneTest();
    void BeginRecording();
    void EndMicrophoneTest();
    void SetTestButtonsEnabled(bool enabled);
    void SetStatus(const char* label, const char* key);

    app::ClientSettings* settings_;
    std::string languageFile_;
    std::unique_ptr<app::CLoadReg> key_;
    skin::LanguageList languageList_;
    int page_ = 1;
    int shownBandwidth_ = 0;
    bool firstRefresh_ = true;
    bool busy_ = false;
    Sound sound_;
    std::unique_ptr<media::CRecording> recording_;

    QListWidget ringTones_;
    QComboBox devices_;
    QPushButton play_, stop_, speakerTest_, record_, playRecording_;
    QComboBox sites_;
    QLineEdit localPort_;
    QCheckBox tunnel_;
    QLineEdit tunnelPort_;
    QComboBox codecs_;
    QLineEdit rtpLow_, rtpHigh_;
    QComboBox bandwidth_;
    QCheckBox onlyCodec_;
    QComboBox proxyPort_;
    QComboBox languages_;
};

}  // namespace orvane::ui
