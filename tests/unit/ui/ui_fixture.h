#pragma once
// The default skin in a private folder, a main window stand-in that unpacks it, and a private
// settings store, for the dialog tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "platform/message_box.h"
#include "skin/messages_map.h"
#include "skin/widgets/animated_label.h"
#include "skin/widgets/skin_dialog.h"
#include "support/temp_dir.h"

namespace orvane::test {

inline std::unique_ptr<QApplication>& UiTestAppHolder() {
    static std::unique_ptr<QApplication> app;
    return app;
}

inline void EnsureUiTestApp() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (!UiTestAppHolder()) {
        UiTestAppHolder() = std::make_unique<QApplication>(argc, argv);
    }
}

const std::filesystem::path kBuiltSkins = std::filesystem::path(ORVANE_BINARY_DIR) / "bin/skins";

class MainStandIn final : public skin::CSkinDialog {
  public:
    std::string GetLanguageFileName() const override { return "language.leg"; }
};

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(kBuiltSkins / "skin.sk")) {
            GTEST_SKIP() << "the default skin has not been built";
        }
        EnsureUiTestApp();
        ::setenv("XDG_CONFIG_HOME", (tmp_.path() / "config").c_str(), 1);
        skins_ = tmp_.path() / "skins";
        std::filesystem::create_directories(skins_);
        std::filesystem::copy_file(kBuiltSkins / "skin.sk", skins_ / "skin.sk");
        main_ = std::make_unique<MainStandIn>();
        main_->SetSkinContainerPath(skins_ / "skin.sk");
        main_->SetSkinFolder(skins_);
        main_->SetSkinFileName("skin.ini");
        main_->SetUnpackSkin(true);
        main_->SetMessageBoxService(&boxes_);
        ASSERT_TRUE(main_->InitSkin());
    }
    void AddLanguage(const std::string& file) {
        std::filesystem::copy_file(kBuiltSkins / file, skins_ / file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Runs `step` once the modal loop of a dialog has started.
    static void WhenShown(std::function<void()> step) { QTimer::singleShot(0, step); }

    TempDir tmp_;
    std::filesystem::path skins_;
    platform::RecordingMessageBox boxes_;
    // Created once the QApplication exists.
    std::unique_ptr<MainStandIn> main_;
};

// The text of the dialog's skin label of that name, or "<no label>".
inline QString LabelText(const skin::CSkinDialog& dialog, const std::string& name) {
    for (const auto& label : dialog.Labels()) {
        if (label->Name() == name) {
            return label->Text();
        }
    }
    return "<no label>";
}

}  // namespace orvane::test
