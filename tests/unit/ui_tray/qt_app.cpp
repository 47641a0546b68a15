// One QApplication on the offscreen platform for the whole test program.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class QtAppEnvironment final : public ::testing::Environment {
  public:
    void SetUp() override {
        // The offscreen platform is set only when the caller has not chosen one, so a run can
        // still ask for another platform.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    // 13 bytes hold "test_ui_tray" plus its terminating zero. argc_ and argv_ are members because
    // QApplication needs them valid for its whole life.
    char name_[13] = "test_ui_tray";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// Registered during static initialisation; GoogleTest takes ownership of the environment.
[[maybe_unused]] ::testing::Environment* const kQtApp =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace
