// Ends the test program's QApplication when the tests are done.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

class QtAppEnvironment final : public ::testing::Environment {
  public:
    void TearDown() override { orvane::test::UiTestAppHolder().reset(); }
};

[[maybe_unused]] ::testing::Environment* const kQtApp =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace
