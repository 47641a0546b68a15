// The main window's tray icon, pop-up notifier and about box: voice-mail notices, tray
// commands and notifier clicks.
#include <QWidget>

#include "ui/about_dlg.h"
#include "ui/language_text.h"
#include "ui/orvane_dlg.h"
#include "ui/tray/taskbar_notifier.h"
#include "ui/tray/tray_icon.h"

namespace orvane::ui {
namespace {

// The notifier's times: 500 ms to appear, 6000 ms to stay, 500 ms to disappear, 1 px steps.
constexpr int kNotifierShowMs = 500;
constexpr int kNotifierStayMs = 6000;
constexpr int kNotifierHideMs = 500;

// Tries the names in order and returns the first file that exists, so an .ico file wins over a
// .png. Returns a null icon when none of the names exist.
QIcon IconFile(const std::filesystem::path& folder, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const auto file = folder / name;
        if (std::filesystem::exists(file)) {
            return QIcon(QString::fromStdString(file.string()));
        }
    }
    return {};
}

}  // namespace

// Runs once, guarded by tray_. The icons are loaded from the skin folder before the tray uses
// them. The tray's command callback goes to OnTrayCommand, and its other callback raises and
// activates the main window. The notifier posts its messages to the main window.
void COrvaneDlg::CreateTrayAndNotifier() {
    if (tray_) {
        return;
    }
    const auto folder = SkinFolder();
    appIcon_ = IconFile(folder, {"appicon.ico", "appicon.png"});
    mailIcon_ = IconFile(folder, {"mailicon.ico", "mail.png"});
    messageIcon_ = IconFile(folder, {"messageicon.ico", "message.png"});
    tray_ = std::make_unique<CTrayIcon>();
    tray_->Create([this](int command) { OnTrayCommand(command); },
                  [this] {
                      raise();
                      activateWindow();
                  });
    tray_->SetApplicationIcon(appIcon_);
    tray_->SetIcon(appIcon_, QLanguageText("APP_NAME"), true);

    notifier_ = std::make_unique<CTaskbarNotifier>();
    notifier_->Create(&Messages());
    notifier_->SetSkin(folder / "notifier.png");
    notifier_->SetTextFont("Arial", 90, 0, kNotifierUnderline);
    notifier_->SetTextColor(Qt::black, QColor(0, 0, 200));
    // Insets the text 10 px on the left and right, 40 px at the top and 25 px at the bottom, using
    // the notifier's size after SetSkin. For example, a 200×120 notifier gets the text rectangle
    // (10,40)–(190,95).
    notifier_->SetTextRect(
        QRect(QPoint(10, 40), QPoint(notifier_->width() - 10, notifier_->height() - 25)));
}

// Does nothing when there is no notifier. Each notice appears over 500 ms, stays for 6000 ms and
// disappears over 500 ms.
void COrvaneDlg::Notify(const std::string& text) {
    if (notifier_) {
        notifier_->Show(QString::fromStdString(text), kNotifierShowMs, kNotifierStayMs,
                        kNotifierHideMs, 1);
    }
}

// Without a tray, the notifier notice is skipped as well. The mail tooltip joins APP_NAME and
// NEW_VM directly.
void COrvaneDlg::SetVoiceMailWaiting(bool waiting) {
    if (!tray_) {
        return;
    }
    if (waiting) {
        Notify(LanguageText("IDS_NOTIFICATION_MAIL"));
        tray_->SetIcon(mailIcon_, QLanguageText("APP_NAME") + QLanguageText("NEW_VM"), false);
    } else {
        RestoreTrayIcon();
    }
}

void COrvaneDlg::RestoreTrayIcon() {
    if (tray_) {
        tray_->SetIcon(appIcon_, QLanguageText("APP_NAME"), false);
    }
}

// For Open, a pending text message takes priority. Otherwise, the main window is shown and brought
// forward when no login is open. With a login open, the main window is only shown, and only when
// showLoginOnly is 0. Close is ignored while settings or a login are open. Unknown commands do
// nothing.
void COrvaneDlg::OnTrayCommand(int command) {
    switch (command) {
        case kTrayCommandOpen:
            RestoreTrayIcon();
            if (textMessagePending_) {
                OpenTextMessages();
            } else if (!logic_->LoginOpen()) {
                showNormal();
                raise();
                activateWindow();
            } else if (settings_->showLoginOnly == 0) {
                showNormal();
            }
            return;
        case kTrayCommandAbout:
            OpenAbout();
            return;
        case kTrayCommandClose:
            if (!logic_->SettingsOpen() && !logic_->LoginOpen()) {
                OnWindowClose();
            }
            return;
        default:
            return;
    }
}

void COrvaneDlg::OpenAbout() {
    // The dialog exists only for the duration of Run.
    CAboutDlg dialog(languageFile_, this, appIcon_);
    dialog.Run();
}

}  // namespace orvane::ui
