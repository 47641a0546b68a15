// The web page window under Xvfb: nothing of the web engine is mapped until the first window
// is made; a page from a local HTTP server loads, its title arrives and the loading indicator
// goes; the main window's link buttons open their pages where the link list puts them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <fstream>
#include <sstream>

#include "platform/folders.h"
#include "support/fake_wave_system.h"
#include "support/server_process.h"
#include "support/temp_dir.h"
#include "ui/core/login_flow.h"
#include "ui/orvane_dlg.h"
#include "ui/web_dialog.h"
#include "ui/web_view_module.h"
#include "unit/skin_widgets/xvfb.h"

namespace orvane::ui {
namespace {

// Build folder holding the web view module and the skins.
const std::filesystem::path kBin = std::filesystem::path(ORVANE_BINARY_DIR) / "bin";

// Reads this process's memory map; any mapped path containing "WebEngine" means the engine library
// is loaded.
bool WebEngineMapped() {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("WebEngine") != std::string::npos;
}

// One X server and application for the test program.
class WebDialogX11Test : public ::testing::Test {
  protected:
    // One Xvfb and one QApplication serve every test. If Xvfb fails, app_ stays null and SetUp
    // skips each test.
    static void SetUpTestSuite() {
        server_ = std::make_unique<test::XvfbServer>();
        if (!server_->running()) {
            return;
        }
        qputenv("DISPLAY", server_->display().c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // No GPU under Xvfb: the engine renders in software.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        // Qt WebEngine needs this attribute set before QApplication is constructed.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        // Static, so argc and argv stay valid for the application's whole life.
        static int argc = 1;
        static char name[] = "test_ui_web_x11";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    static void TearDownTestSuite() {
        // The application goes before the X server it is connected to.
        app_.reset();
        server_.reset();
    }
    void SetUp() override {
        if (!app_) {
            GTEST_SKIP() << "Xvfb could not be started";
        }
        if (!std::filesystem::exists(kBin / kWebViewModuleFileName)) {
            GTEST_SKIP() << "the web view module was not built (no Qt WebEngine)";
        }
        // The page's title is what the first test waits for; loading.html serves as the loading
        // indicator.
        std::ofstream(dir_.path() / "page.html")
            << "<html><head><title>Orvane test page</title></head>"
               "<body style='background:#2a7'><h1>Your messages</h1></body></html>";
        std::ofstream(dir_.path() / "loading.html") << "<html><body>Loading...</body></html>";
        // The Python script serves dir_ on port 0, so the system picks a free port, which the
        // script prints.
        ASSERT_TRUE(
            server_process_.start({test::systemPython(), "-c", kServer, dir_.path().string()}))
            << server_process_.error();
    }
    std::string PageAddress() const {
        return "http://127.0.0.1:" + std::to_string(server_process_.port()) + "/page.html";
    }

    static constexpr const char* kServer =
        "import functools, http.server, sys\n"
        "h = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])\n"
        "h.log_message = lambda *a: None\n"
        "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), h)\n"
        "print('PORT', s.server_address[1], flush=True)\n"
        "s.serve_forever()\n";

    static inline std::unique_ptr<test::XvfbServer> server_;
    static inline std::unique_ptr<QApplication> app_;
    test::TempDir dir_;
    test::ServerProcess server_process_;
};

TEST_F(WebDialogX11Test, EngineLoadsOnFirstWindowAndThePageReplacesTheLoadingIndicator) {
    // Nothing of the engine is loaded until the first CWebDialog is made with the module.
    EXPECT_FALSE(WebEngineMapped());
    WebViewModule module({kBin});
    CWebDialog dialog(module, QIcon());
    ASSERT_TRUE(dialog.HasPage());
    EXPECT_TRUE(WebEngineMapped());

    dialog.Place({100, 50, 640, 480});
    dialog.Open("Messages", QString::fromStdString(PageAddress()),
                QString::fromStdString((dir_.path() / "loading.html").string()));
    // The long limit covers the first load, which also starts the engine.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialog.Page()->Title() == "Orvane test page"; }, 60000))
        << dialog.Page()->Title().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.LoadingShown(); }, 10000));
    EXPECT_EQ(dialog.windowTitle(), "Messages");
    EXPECT_EQ(dialog.geometry(), QRect(100, 50, 640, 480));
    // The page widget is 6 px narrower and 25 px shorter than the 640 by 480 window.
    EXPECT_EQ(dialog.Page()->Widget()->geometry(), QRect(0, 0, 634, 455));

    // Give the engine a moment to paint, then keep a picture for review.
    QTest::qWait(1500);
    std::filesystem::create_directories(kBin.parent_path() / "ui-screenshots");
    const QPixmap shot = dialog.screen()->grabWindow(dialog.winId());
    EXPECT_TRUE(shot.save(QString::fromStdString(
        (kBin.parent_path() / "ui-screenshots" / "web_dialog.png").string())));

    // Closing only hides the window.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(WebDialogX11Test, LinkButtonOpensItsPageWhereTheLinkListPutsIt) {
    // The skin and language files are copied so the window runs from the temporary program folder.
    const auto skins = dir_.path() / "skins";
    std::filesystem::create_directories(skins);
    std::filesystem::copy_file(kBin / "skins" / "skin.sk", skins / "skin.sk");
    for (const char* language : {"language.leg"}) {
        std::filesystem::copy_file(kBin / "skins" / language, skins / language);
    }
    ::setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
    const auto folders =
        platform::Folders::forProgram(dir_.path(), [](const std::string&) { return std::nullopt; });
    platform::RecordingMessageBox boxes;
    app::ClientSettings settings;
    COrvaneDlg::Environment env{folders, boxes, std::make_unique<test::FakeWaveSystem>()};
    env.webViewFolders = {kBin};
    std::vector<std::string> browser;
    env.openInBrowser = [&](const std::string& address) { browser.push_back(address); };
    COrvaneDlg window(&settings, std::move(env));
    ASSERT_TRUE(window.OnInitDialog());
    // Stops the login timer so no login starts during the test.
    window.KillTimer(kTimerLogin);
    // Entries are separated by ';'. Each holds a button id, a rectangle as x,y,width,height and a
    // keyword. Id 23 uses "POS" and id 24 the unknown "pos".
    window.Session().linksData = "23 100,50,300,200 POS;24 100,50,300,200 pos";

    window.OnSkinButton(23, 0, 0);
    window.OnSkinButton(24, 0, 0);
    // Both pages opened in web page windows and none in the browser.
    ASSERT_EQ(window.WebDialogs().size(), 2U);
    EXPECT_TRUE(browser.empty());
    // "POS" places the window on its rectangle exactly.
    EXPECT_EQ(window.WebDialogs()[0]->geometry(), QRect(100, 50, 300, 200));
    // An unknown keyword: the whole screen width, 25 pixels short of its height.
    const QRect screen = window.screen()->geometry();
    EXPECT_EQ(window.WebDialogs()[1]->geometry(),
              QRect(0, 0, screen.width(), screen.height() - 25));
    EXPECT_TRUE(window.WebDialogs()[0]->isVisible());

    // A new login request closes every web page window.
    window.LoginRequestSent();
    // LoginRequestSent empties the list of web page windows.
    EXPECT_TRUE(window.WebDialogs().empty());
}

}  // namespace
}  // namespace orvane::ui
