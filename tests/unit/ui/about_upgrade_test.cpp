/*
 * Tests the about box and the upgrade dialog against the fixture's main_ window. SetUp writes
 * known strings into the shared CMessagesMap, so each assertion compares against text the test
 * controls. The tests call OnInitDialog directly and press buttons through OnSkinButton instead of
 * clicks. The last test runs the upgrade view modally and uses timers to act on the dialog while
 * it is shown.
 */
#include <QLabel>
#include <QPixmap>

#include "services/upgrade_offer.h"
#include "skin/widgets/animated_label.h"
#include "skin/widgets/skin_button.h"
#include "ui/about_dlg.h"
#include "ui/upgrade_dlg.h"
#include "ui_fixture.h"

namespace orvane::ui {
namespace {

using test::LabelText;

class AboutAndUpgradeTest : public test::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // When the base fixture has skipped the test, no texts are set.
        if (IsSkipped()) {
            return;
        }
        // The map is a process-wide singleton, so these texts remain for later tests in the same
        // run.
        auto& texts = skin::CMessagesMap::Instance();
        texts.SetText("ABOUT_TITLE", "About it");
        texts.SetText("ABOUT_LINE1", "line one");
        texts.SetText("ABOUT_LINE2", "line two");
        texts.SetText("AUTO_UPGRADE_TEXT", "A new version");
        texts.SetText("AUTO_UPGRADE__TITLE_TEXT", "Upgrade");
    }
};

TEST_F(AboutAndUpgradeTest, AboutBoxShowsTheTwoLinesTheTitleAndTheIcon) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::red);
    // The 32×32 red pixmap only ensures the icon label receives a non-null pixmap.
    CAboutDlg about("language.leg", main_.get(), QIcon(pixmap));
    ASSERT_TRUE(about.OnInitDialog());
    EXPECT_EQ(about.windowTitle(), "About it");
    EXPECT_EQ(LabelText(about, "ABOUT_LINE1"), "line one");
    EXPECT_EQ(LabelText(about, "ABOUT_LINE2"), "line two");
    ASSERT_NE(about.IconLabel(), nullptr);
    EXPECT_FALSE(about.IconLabel()->pixmap().isNull());
    // Button id 2 ends the about box with Accepted.
    about.OnSkinButton(2, 0, 0);
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(AboutAndUpgradeTest, MandatoryUpgradeHasNoNoButtonAndWhatsNewOnlyWithAText) {
    struct Case {
        bool optional;
        bool whatsNew;
    };
    // The two cases cover both flags on and both off: optional decides the No button, and whatsNew
    // decides the What's New button.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        int asked = 0;
        CUpgradeDlg dialog("language.leg", main_.get(), [&] { ++asked; });
        ASSERT_TRUE(dialog.OnInitDialog(c.optional, c.whatsNew));
        EXPECT_EQ(dialog.windowTitle(), "Upgrade");
        EXPECT_EQ(dialog.ButtonShown(CUpgradeDlg::kButtonNo), c.optional);
        EXPECT_EQ(dialog.ButtonShown(CUpgradeDlg::kButtonWhatsNew), c.whatsNew);
        EXPECT_TRUE(dialog.ButtonShown(CUpgradeDlg::kButtonYes));
        // In both cases, including the one where the button is hidden, pressing What's New runs
        // the callback once, so asked becomes 1.
        dialog.OnSkinButton(CUpgradeDlg::kButtonWhatsNew, 0, 0);
        EXPECT_EQ(asked, 1);
        dialog.OnSkinButton(CUpgradeDlg::kButtonYes, 0, 0);
        EXPECT_EQ(dialog.result(), CUpgradeDlg::kYes);
    }
}

TEST_F(AboutAndUpgradeTest, UpgradeViewKeepsTheWhatsNewTextAndPostsItsMessage) {
    platform::RecordingTarget main_messages;
    UpgradeDialogView view("language.leg", main_.get(), &main_messages);
    // A zero-delay timer fires only once the modal loop inside ShowUpgradeDialog is running; it
    // presses What's New on the visible dialog and then closes it.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = dynamic_cast<CUpgradeDlg*>(w); dialog && dialog->isVisible()) {
                dialog->OnSkinButton(CUpgradeDlg::kButtonWhatsNew, 0, 0);
                dialog->close();
            }
        }
    });
    // This fallback ends any dialog still open after 5 s with -1, so the test cannot hang in the
    // modal loop.
    QTimer::singleShot(5000, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = dynamic_cast<CUpgradeDlg*>(w)) {
                dialog->done(-1);
            }
        }
    });
    // A close yields kUpgradeDialogClosed; the view keeps "fixes" and posts exactly one
    // WM_SHOW_WHATS_NEW to the recording target.
    EXPECT_EQ(view.ShowUpgradeDialog(true, "fixes"), services::kUpgradeDialogClosed);
    EXPECT_EQ(view.WhatsNew(), "fixes");
    ASSERT_EQ(main_messages.messages().size(), 1u);
    EXPECT_EQ(main_messages.messages()[0].msg, services::WM_SHOW_WHATS_NEW);
}

}  // namespace
}  // namespace orvane::ui
