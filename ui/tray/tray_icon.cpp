/*
 * Wraps a Qt tray icon and its context menu, turning menu picks and left clicks into integer
 * commands for the sink given in Create. The menu is built once with fixed English labels, which
 * SetMenuTexts replaces with language texts each time the menu is about to show. SetIcon records
 * the first icon it gets as the application icon, so any different icon set later counts as
 * temporary until RestoreIcon puts the application icon back.
 */
#include "ui/tray/tray_icon.h"

#include <QAction>
#include <QCursor>

#include "ui/language_text.h"

namespace orvane::ui {
namespace {

// Indices into menu_->actions(), where separators count as actions: Open 0, separator 1, About 2,
// separator 3, Close 4.
constexpr int kMenuOpen = 0;
constexpr int kMenuAbout = 2;
constexpr int kMenuClose = 4;

}  // namespace

CTrayIcon::CTrayIcon()
    : menu_(std::make_unique<QMenu>()), icon_(std::make_unique<QSystemTrayIcon>()) {
    // Each action forwards its command id to command_; until Create sets a sink, picking an action
    // does nothing.
    const auto add = [this](const char* text, int command) {
        menu_->addAction(text, [this, command] {
            if (command_) {
                command_(command);
            }
        });
    };
    add("&Open", kTrayCommandOpen);
    menu_->addSeparator();
    add("&About Orvane...", kTrayCommandAbout);
    menu_->addSeparator();
    add("&Close", kTrayCommandClose);
    menu_->setDefaultAction(menu_->actions().at(kMenuOpen));
    QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] { SetMenuTexts(); });
    icon_->setContextMenu(menu_.get());
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // The context menu itself is shown by the tray host.
                         if (reason == QSystemTrayIcon::Trigger) {
                             // A single left click and a double click both open the main window,
                             // because OnTrayNotification treats every event except kRightUp as
                             // Open.
                             OnTrayNotification(Mouse::kLeftUp);
                         } else if (reason == QSystemTrayIcon::DoubleClick) {
                             OnTrayNotification(Mouse::kLeftDoubleClick);
                         }
                     });
}

CTrayIcon::~CTrayIcon() {
    icon_->hide();
}

void CTrayIcon::Create(CommandSink command, std::function<void()> bring_to_front) {
    command_ = std::move(command);
    bringToFront_ = std::move(bring_to_front);
}

void CTrayIcon::SetIcon(const QIcon& icon, const QString& tooltip, bool add) {
    if (appIcon_.isNull()) {
        appIcon_ = icon;
    }
    // Compared by cache key: passing the application icon again clears the temporary flag, and any
    // other icon sets it.
    temporary_ = icon.cacheKey() != appIcon_.cacheKey();
    icon_->setIcon(icon);
    // The tooltip is cut to its first 127 characters.
    icon_->setToolTip(tooltip.left(kTrayTooltipLength));
    // The icon is shown only once; later calls with add only update the icon and the tooltip.
    if (add && !added_) {
        icon_->show();
        added_ = true;
    }
}

void CTrayIcon::RestoreIcon() {
    if (!temporary_) {
        return;
    }
    icon_->setIcon(appIcon_);
    temporary_ = false;
}

QString CTrayIcon::Tooltip() const {
    return icon_->toolTip();
}

void CTrayIcon::SetMenuTexts() {
    const auto actions = menu_->actions();
    actions.at(kMenuOpen)->setText(QLanguageText("TRAY_MENU_OPEN"));
    actions.at(kMenuAbout)->setText(QLanguageText("TRAY_MENU_ABOUT"));
    actions.at(kMenuClose)->setText(QLanguageText("TRAY_MENU_CLOSE"));
}

void CTrayIcon::OnTrayNotification(Mouse mouse) {
    SetMenuTexts();
    // Every event except kRightUp, kRightDoubleClick included, sends the Open command and shows no
    // menu.
    if (mouse != Mouse::kRightUp) {
        if (command_) {
            command_(kTrayCommandOpen);
        }
        return;
    }
    // For a right click the owner is raised first, then the menu pops up at the cursor with Open
    // as its default.
    menu_->setDefaultAction(menu_->actions().at(kMenuOpen));
    if (bringToFront_) {
        bringToFront_();
    }
    menu_->popup(QCursor::pos());
}

}  // namespace orvane::ui
