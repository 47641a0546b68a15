#pragma once
// The base of every skinned window: loads its skin, creates the skinned controls, shapes the
// window, lets the user drag it by its background, and turns everything that happens in its
// controls, its timers and its private messages into calls of virtual hooks.

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/branding_profile.h"
#include "platform/message_box.h"
#include "platform/message_target.h"
#include "skin/skin_fields.h"

#include <QMenu>
class QTimer;

namespace orvane::platform {
class QtMessageTarget;
}

namespace orvane::skin {

class CSkinButton;
class CSkinLabel;
class CSkinSlider;
class CSkinProgress;
class SkinDefinition;

using platform::LPARAM;
using platform::WPARAM;

// Commands of the right-click menus that reach the dialog's menu hooks.
inline constexpr int kSkinMenuCommand8007 = 0x8007;
inline constexpr int kSkinMenuCommand8008 = 0x8008;
inline constexpr int kSkinMenuCommand8009 = 0x8009;

// Volume kinds passed to OnVolumeChanged.
inline constexpr int kVolumeSpeaker = 8;
inline constexpr int kVolumeMicrophone = 9;

class CSkinDialog : public QDialog {
  public:
    // `main_window` is the owner (null for the main window itself).
    explicit CSkinDialog(CSkinDialog* main_window = nullptr, QWidget* parent = nullptr);
    ~CSkinDialog() override;

    CSkinDialog* MainWindow() const { return mainWindow_; }

    // The four skin settings, handed over before the dialog initialises.
    void SetSkinContainerPath(const std::filesystem::path& path);
    void SetSkinFolder(const std::filesystem::path& folder);
    void SetSkinFileName(const std::string& name);
    void SetUnpackSkin(bool unpack);
    const std::filesystem::path& SkinFolder() const { return skinFolder_; }

    // Where error boxes go (default: a modal box over this window).
    void SetMessageBoxService(platform::MessageBoxService* service);
    // The right-click menu (owned by the caller); null for none.
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
    void SetVolumeScales(int microphone, int speaker);

    // Container check, unpacking (main window), language file, LoadSkin. On failure shows
    // "Error to load skin", ends the dialog with 0 and returns false.
    bool InitSkin();

    // ---- Hooks, in slot order ----
    virtual void OnProgressClicked(std::string name);
    virtual void DeleteUnpackedFiles();
    virtual void OnSkinButton(int number, int left, int bottom);
    virtual void OnButtonClicked(int index, int x, int y);
    virtual void OnTrackbarChanged(std::string name, int code, int position);
    virtual void OnTrackbarNotify(int index, int code, int position);
    virtual void OnLabelClicked(std::string name);
    virtual void OnLabelNotify(int index);
    virtual void OnControlHover(std::string name, int x, int y);
    virtual void OnMessage24(WPARAM w, LPARAM l);
    virtual void OnMessage25(WPARAM w, LPARAM l);
    virtual void OnMessage26(WPARAM w, LPARAM l);
    virtual int OnTimerHook(int id);
    virtual void OnMessage27(WPARAM w, LPARAM l);
    virtual void OnMessage28(WPARAM w, LPARAM l);
    virtual void OnMessage32(WPARAM w, LPARAM l);
    virtual void OnMessage31(WPARAM w, LPARAM l);
    virtual void OnMessage30(WPARAM w, LPARAM l);
    virtual void OnMessage29(WPARAM w, LPARAM l);
    virtual void OnMessage33(WPARAM w, LPARAM l);
    virtual void OnMenuCommand8009();
    virtual void OnMenuCommand8007();
    virtual void OnMenuCommand8008();
    virtual void OnCheckBoxInfo(int position, std::string a, std::string b, SkinRect rect,
                                std::string c);
    virtual void OnTextInfo(int number, std::string name, std::string extra);
    virtual void OnMessage34(WPARAM w, LPARAM l);
    virtual void OnPhoneNumberInfo(int number, std::string a, std::string b, std::string c,
                                   std::string d, std::string e, SkinRect rect, std::string f,
                                   std::string g);
    virtual void OnControlsInfo(int number, std::string a, std::string b, std::string c,
                                std::string e, std::string d, std::string f, SkinRect rect,
                                std::string g, std::string h);
    virtual void OnMenuInfo(int menu, int position, std::string field2, std::string field3,
                            std::string field4);
    virtual void OnVolumeChanged(int kind, int value);
    virtual void AfterLabelClicked();
    virtual std::string GetLanguageFileName() const = 0;
    virtual std::string GetAgentId() const;
    virtual void ApplyWindowShape(const QImage& mask);
    // Loads the skin definition file; false (nothing half-built) when a [Screen] image cannot
    // be loaded.
    virtual bool LoadSkin();

    // ---- Operations ----
    void SetLabelText(const std::string& name, const QString& text);
    void ShowLabel(const std::string& name, bool show);
    void SetTrackbarPosition(const std::string& name, int position);

    // Window timers with fixed ids: each expiry calls OnTimerHook(id).
    void SetTimer(int id, int interval_ms);
    void KillTimer(int id);
    bool IsTimerActive(int id) const;

    // Private messages WM_USER+24 to +34: dispatched to their hooks; returns 0. A dialog with
    // messages of its own handles them and passes the rest on to this.
    virtual long HandleMessage(uint32_t msg, WPARAM w, LPARAM l);
    // Menu commands 0x8007 to 0x8009; dialogs with menus of their own extend it the same way.
    virtual void HandleCommand(int command);
    // A target other threads post the private messages to; delivered on this window's thread.
    platform::MessageTarget& Messages();

    const std::vector<std::unique_ptr<CSkinButton>>& Buttons() const { return buttons_; }
    const std::vector<std::unique_ptr<CSkinLabel>>& Labels() const { return labels_; }
    const std::vector<std::unique_ptr<CSkinSlider>>& Trackbars() const { return trackbars_; }
    const std::vector<std::unique_ptr<CSkinProgress>>& ProgressBars() const {
        return progressBars_;
    }
    const std::vector<std::string>& IpAddresses() const { return ipAddresses_; }
    const std::vector<std::filesystem::path>& UnpackedFiles() const { return unpackedFiles_; }
    const app::BrandingProfile& Branding() const { return branding_; }
    const QImage& MainImage() const { return main_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    // With the UI trace on (skin/widgets/ui_trace.h), each says so on standard error.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // Shows the language text of `key` in an error box captioned with "APP_NAME".
    void ShowError(const std::string& key, const std::string& fallback_text = "");

  private:
    void DestroyControls();
    void CreateButtons(const SkinDefinition& def);
    void CreateLabels(const SkinDefinition& def);
    void CreateTrackbars(const SkinDefinition& def);
    void CreateProgressBars(const SkinDefinition& def);
    void FailSkinLoad();

    CSkinDialog* mainWindow_;
    std::filesystem::path containerPath_;
    std::filesystem::path skinFolder_;
    std::string skinFileName_;
    bool unpack_ = false;

    std::vector<std::unique_ptr<CSkinButton>> buttons_;
    std::vector<std::unique_ptr<CSkinSlider>> trackbars_;
    std::vector<std::unique_ptr<CSkinLabel>> labels_;
    std::vector<std::unique_ptr<CSkinProgress>> progressBars_;
    QImage main_, over_, down_, disabled_;

    std::vector<std::filesystem::path> unpackedFiles_;
    std::vector<std::string> ipAddresses_;
    app::BrandingProfile branding_;
    int microphoneScale_ = 255;
    int speakerScale_ = 255;
    QPointer<QMenu> popupMenu_;

    std::map<int, std::unique_ptr<QTimer>> timers_;
    std::unique_ptr<platform::QtMessageTarget> messages_;
    std::unique_ptr<platform::MessageBoxService> ownMessageBox_;
    platform::MessageBoxService* messageBox_ = nullptr;

    // Dragging by the background where the window system cannot move the window itself.
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace orvane::skin
