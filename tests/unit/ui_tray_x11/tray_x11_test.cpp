// The tray icon on a real X server with a tray host: it appears, a left click opens the main
// window and a right click shows the menu with the language texts.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QTest>
#include <memory>
#include <thread>

#include "skin/messages_map.h"
#include "ui/tray/tray_icon.h"
#include "unit/skin_widgets/xvfb.h"

// The process environment, copied for the tray host child.
extern char** environ;

namespace orvane::ui {
namespace {

// trayer on the test's display; stopped by its process id.
class TrayHost {
  public:
    // Builds the child's environment from ours minus any DISPLAY entry, plus DISPLAY for the
    // test's X server, so trayer opens there.
    explicit TrayHost(const std::string& display) {
        std::string env_display = "DISPLAY=" + display;
        std::vector<char*> env;
        for (char** e = environ; *e != nullptr; ++e) {
            // rfind at position 0 returns 0 only when the entry starts with "DISPLAY=".
            if (std::string_view(*e).rfind("DISPLAY=", 0) != 0) {
                env.push_back(*e);
            }
        }
        // env holds env_display's buffer, which stays alive until posix_spawnp returns within this
        // constructor.
        env.push_back(env_display.data());
        env.push_back(nullptr);
        char name[] = "trayer";
        char* argv[] = {name, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The host's output and errors go to /dev/null.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // posix_spawnp searches PATH. On failure pid_ becomes -1, so running() reports false and
        // the destructor does nothing.
        if (posix_spawnp(&pid_, "trayer", &actions, nullptr, argv, env.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~TrayHost() {
        if (pid_ > 0) {
            // SIGTERM first, then up to 50 polls of 100 ms (5 s) for the exit, then SIGKILL and a
            // last non-blocking reap.
            kill(pid_, SIGTERM);
            for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) != pid_; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, WNOHANG);
        }
    }
    // waitpid with WNOHANG returns 0 only while the child still runs; an exited child is reaped
    // here and reported as not running.
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

  private:
    pid_t pid_ = -1;
};

// The icon's own window, which the tray host embeds.
QWidget* TrayIconWindow() {
    // Matched by Qt's class name for that window; the result is null until Qt has created it.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (QByteArray(widget->metaObject()->className()) == "QSystemTrayIconSys") {
            return widget;
        }
    }
    return nullptr;
}

TEST(TrayIconOnX11, AppearsOpensOnLeftClickAndShowsTheLanguageMenuOnRightClick) {
    test::XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb could not be started";
    }
    TrayHost host(server.display());
    // Half a second for trayer to start, or to exit when it cannot run, before running() checks
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!host.running()) {
        GTEST_SKIP() << "the tray host trayer is not installed";
    }
    // The display and platform must be set before QApplication is built, since it picks its
    // platform then.
    qputenv("DISPLAY", server.display().c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "test_ui_tray_x11";
    char* argv[] = {name, nullptr};
    auto app = std::make_unique<QApplication>(argc, argv);
    // Waits until the tray host has claimed the tray.
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));

    auto& texts = skin::CMessagesMap::Instance();
    texts.SetText("TRAY_MENU_OPEN", "&Open Orvane");
    texts.SetText("TRAY_MENU_ABOUT", "&About Orvane...");
    texts.SetText("TRAY_MENU_CLOSE", "&Close");
    {
        // The block ends the tray and widgets before app.reset() destroys the application.
        QWidget main_window;  // stands in for the main window the Open command shows
        std::vector<int> commands;
        CTrayIcon tray;
        tray.Create([&](int command) {
            commands.push_back(command);
            if (command == kTrayCommandOpen) {
                main_window.showNormal();
            }
        });
        QPixmap pixmap(22, 22);
        pixmap.fill(Qt::darkCyan);
        tray.SetIcon(QIcon(pixmap), "Orvane", true);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return TrayIconWindow() != nullptr && TrayIconWindow()->isVisible(); }, 5000));
        // A non-zero width means the host has embedded the icon, so clicks land on it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return tray.Icon().geometry().width() > 0; }, 5000));
        QWidget* icon = TrayIconWindow();

        QTest::mouseClick(icon, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.empty(); }, 3000));
        EXPECT_EQ(commands.front(), kTrayCommandOpen);
        EXPECT_TRUE(main_window.isVisible());
        EXPECT_FALSE(tray.Menu().isVisible());

        QTest::mouseClick(icon, Qt::RightButton, {}, QPoint(5, 5));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tray.Menu().isVisible(); }, 3000));
        QStringList shown;
        for (const QAction* action : tray.Menu().actions()) {
            if (!action->isSeparator()) {
                shown << action->text();
            }
        }
        EXPECT_EQ(shown, QStringList({"&Open Orvane", "&About Orvane...", "&Close"}));
        // The right click added no command, only the menu.
        EXPECT_EQ(commands.size(), 1u);
        tray.Menu().hide();
    }
    app.reset();
}

}  // namespace
}  // namespace orvane::ui
