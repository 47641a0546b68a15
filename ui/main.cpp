// The softphone: the application object runs the main phone window; the program ends with it.
#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>

#include "app/instance_guard.h"
#include "app/load_reg.h"
#include "app/orvane_app.h"
#include "platform/folders.h"
#include "platform/qt/qt_message_box.h"
#include "platform/registry_store.h"
#include "ui/login_dlg.h"
#include "ui/orvane_dlg.h"

namespace {

using namespace orvane;

// Qt starts only when something is shown, so the registration switches work without a display.
class LazyQt {
  public:
    LazyQt(int& argc, char** argv) : argc_(argc), argv_(argv) {}
    void Ensure() {
        if (!app_) {
            // The web view module, opened later, shares its GL contexts with the widgets.
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
            app_ = std::make_unique<QApplication>(argc_, argv_);
        }
    }

  private:
    int& argc_;
    char** argv_;
    std::unique_ptr<QApplication> app_;
};

// Every box also goes to standard error, so a box nobody can see still leaves a trace.
class StartupMessageBox final : public platform::MessageBoxService {
  public:
    explicit StartupMessageBox(LazyQt& qt) : qt_(qt) {}
    void show(const platform::MessageBoxRequest& request) override {
        platform::StderrMessageBox().show(request);
        std::fflush(stderr);
        qt_.Ensure();
        platform::QtMessageBox().show(request);
    }

  private:
    LazyQt& qt_;
};

std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        line += (i > 1 ? " " : "") + std::string(argv[i]);
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    LazyQt qt(argc, argv);
    StartupMessageBox boxes(qt);
    app::COrvaneApp application({
        .openSettingsKey = [] { return app::CLoadReg::OpenSettingsKey(app::kSettingsKeyPath); },
        .classesRoot = platform::RegistryStore::forUser(platform::Hive::ClassesRoot),
        .lockFolder = app::InstanceLockFolder(),
        .messageBoxes = boxes,
        .socketsUsable = app::SocketsUsable,
        .runMainWindow =
            [&qt, &boxes](app::ClientSettings& settings) {
                qt.Ensure();
                ui::COrvaneDlg dialog(&settings,
                                      {platform::Folders::forThisProcess(), boxes, nullptr});
                dialog.SetLoginDialog(
                    [&dialog](app::ClientSettings& s) { return ui::RunLoginDialog(dialog, s); });
                dialog.RunModal();
            },
    });
    if (application.InitInstance(CommandLine(argc, argv))) {
        // Automation: there is no creatable object, so there is nothing to serve.
    }
    return application.ExitInstance();
}
