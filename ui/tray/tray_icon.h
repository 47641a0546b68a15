#pragma once
// CTrayIcon: the notification-area icon with its Open / About / Close menu. The menu texts are
// the current language's, set again before each showing; the chosen command goes to the owner.
#include <QIcon>
#include <QMenu>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

#include "platform/message_target.h"

namespace orvane::ui {

inline constexpr uint32_t WM_TRAY_NOTIFICATION = platform::WM_USER + 33;
inline constexpr int kTrayCommandOpen = 32775;
inline constexpr int kTrayCommandAbout = 32776;
inline constexpr int kTrayCommandClose = 32777;
// The longest tooltip the notification area keeps.
inline constexpr int kTrayTooltipLength = 127;

class CTrayIcon final {
  public:
    // How the owner receives a menu command.
    using CommandSink = std::function<void(int command)>;
    // The mouse events the icon reacts to.
    enum class Mouse { kRightUp, kLeftUp, kLeftDoubleClick, kRightDoubleClick };

    CTrayIcon();
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // `bring_to_front` raises the owner before the menu is shown.
    void Create(CommandSink command, std::function<void()> bring_to_front = {});
    // With `add` the icon is put into the notification area, otherwise the entry is changed.
    // An icon other than the application icon counts as temporary until RestoreIcon.
    void SetIcon(const QIcon& icon, const QString& tooltip, bool add);
    void SetApplicationIcon(const QIcon& icon) { appIcon_ = icon; }
    void RestoreIcon();
    void OnTrayNotification(Mouse mouse);

    bool Added() const { return added_; }
    bool ShowsTemporaryIcon() const { return temporary_; }
    QString Tooltip() const;
    QMenu& Menu() { return *menu_; }
    QSystemTrayIcon& Icon() { return *icon_; }
    // Sets the three menu texts from the current language.
    void SetMenuTexts();

  private:
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    CommandSink command_;
    std::function<void()> bringToFront_;
    QIcon appIcon_;
    bool added_ = false;
    bool temporary_ = false;
};

}  // namespace orvane::ui
