/*
 * Tests the call-log dialog against real files. Each test unpacks the built default skin into a
 * private folder, loads the language file and turns every column on in field order. It writes call
 * records for user alice into a private data folder and opens the dialog over them. The skin
 * buttons are clicked as a mouse would click them, and the tests then check the list's rows,
 * headers, widths and geometry, and what saving does to the file on disk.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTreeWidgetItem>
#include <memory>

#include "platform/message_box.h"
#include "records/call_log_file.h"
#include "skin/language_file.h"
#include "skin/messages_map.h"
#include "skin/skin_container.h"
#include "skin/widgets/skin_button.h"
#include "skin/widgets/skin_list_ctrl.h"
#include "support/temp_dir.h"
#include "ui/call_log_dlg.h"
#include "unit/skin_widgets/mouse.h"

using namespace orvane;
using namespace orvane::test;
using records::CallFacts;
using records::CallLogFile;
using ui::CCallLogDlg;

namespace {

// Tests skip rather than fail when the built skin is absent.
const std::filesystem::path kContainer =
    std::filesystem::path(ORVANE_BINARY_DIR) / "bin" / "skins" / "skin.sk";
const std::filesystem::path kLanguageFolder =
    std::filesystem::path(ORVANE_SOURCE_DIR) / "assets" / "skins";

std::unique_ptr<QApplication>& AppHolder() {
    static std::unique_ptr<QApplication> app;
    return app;
}

// Creates the single QApplication on first use. The offscreen platform is used unless one is
// already set, and argc/argv are static because Qt keeps referring to them for the application's
// lifetime.
QApplication& App() {
    static int argc = 1;
    static char name[] = "test_ui_call_log";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (!AppHolder()) {
        AppHolder() = std::make_unique<QApplication>(argc, argv);
    }
    return *AppHolder();
}

// The application ends with the tests, before Qt's own globals go at exit.
class QtAppEnvironment final : public ::testing::Environment {
  public:
    void TearDown() override { AppHolder().reset(); }
};

// gtest owns the environment.
[[maybe_unused]] ::testing::Environment* const kQtApp =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// With 61 ticks, the first test expects a duration of 00:02 and a cost of EUR 0.10, that is two
// minutes at 0.05 per minute.
CallFacts Call(const std::string& number, int32_t ticks) {
    CallFacts call;
    call.number = number;
    call.ticks = ticks;
    call.durationFormat = 2;
    call.rateKnown = true;
    call.ratePerMinute = 0.05;
    call.currency = "EUR";
    call.destination = "Germany Mobile";
    return call;
}

class CallLogDlgTest : public ::testing::Test {
  protected:
    // App() runs before the skip check, so the application exists even for skipped tests. Each
    // call-log column flag is set to 1, and an order value of 1 gives field order, where the date
    // comes first and the cost last.
    void SetUp() override {
        App();
        if (!std::filesystem::exists(kContainer)) {
            GTEST_SKIP() << "the default skin has not been built: " << kContainer;
        }
        std::vector<std::filesystem::path> files;
        ASSERT_TRUE(skin::UnpackSkinContainer(kContainer, skins.path(), files));
        ASSERT_TRUE(skin::LoadLanguageFile(kLanguageFolder, "language.leg"));
        settings.userId = "alice";
        for (std::size_t i = 0; i < records::kCallLogFieldCount; ++i) {
            settings.dialerSettings[app::kCallLogColumn1 + i] = 1;
        }
        settings.dialerSettings[app::kCallLogColumnOrder] = 1;
    }

    // Every call builds a new CallLogFile over the same folder and user, so it reads whatever is
    // on disk at that moment.
    CallLogFile File() const { return CallLogFile({data.path(), settings.userId}); }

    void WriteCalls(std::initializer_list<const char*> numbers) {
        // The time grows by 60 before each write, so the first record is stamped 1,800,000,060 and
        // the second 1,800,000,120.
        std::time_t when = 1'800'000'000;
        for (const char* number : numbers) {
            ASSERT_TRUE(File().WriteCall(Call(number, 61), when += 60));
        }
    }

    // Built without a parent; the caller owns the dialog, and the window is shown before it is
    // returned.
    std::unique_ptr<CCallLogDlg> Open() {
        auto dlg = std::make_unique<CCallLogDlg>(nullptr, settings,
                                                 CCallLogDlg::Config{data.path(), "language.leg"});
        dlg->SetSkinContainerPath(kContainer);
        dlg->SetSkinFolder(skins.path());
        dlg->SetMessageBoxService(&boxes);
        EXPECT_TRUE(dlg->InitSkin());
        dlg->show();
        return dlg;
    }

    static std::vector<std::string> Column(const CCallLogDlg& dlg, int column) {
        std::vector<std::string> texts;
        for (int row = 0; row < dlg.List()->topLevelItemCount(); ++row) {
            texts.push_back(dlg.List()->topLevelItem(row)->text(column).toStdString());
        }
        return texts;
    }

    // Clicks skin button `number` as the user does.
    static void Click(CCallLogDlg& dlg, int number) {
        // Button numbers start at 1, and at() throws on a number past the end. Press at (3,3) and
        // release at (3,4) both fall inside the button, so this counts as a click.
        skin::CSkinButton* button = dlg.Buttons().at(static_cast<std::size_t>(number - 1)).get();
        Press(button, {3, 3});
        Release(button, {3, 4});
    }

    TempDir skins;
    TempDir data;
    app::ClientSettings settings;
    platform::RecordingMessageBox boxes;
};

}  // namespace

TEST_F(CallLogDlgTest, ShowsTheUsersRecordsInFieldOrderWithLanguageHeaders) {
    WriteCalls({"111", "222"});
    auto dlg = Open();
    ASSERT_NE(dlg->List(), nullptr);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(dlg->List()->columnCount(), 8);
    EXPECT_EQ(dlg->List()->headerItem()->text(0), "Date");
    EXPECT_EQ(dlg->List()->headerItem()->text(7), "Cost");
    EXPECT_EQ(Column(*dlg, 2), (std::vector<std::string>{"111", "222"}));
    EXPECT_EQ(Column(*dlg, 5), (std::vector<std::string>{"00:02", "00:02"}));
    EXPECT_EQ(Column(*dlg, 7), (std::vector<std::string>{"EUR 0.10", "EUR 0.10"}));
    // Geometry and the running repaint timer pin the layout the skin gives the list.
    EXPECT_EQ(dlg->List()->geometry(), QRect(20, 56, 620, 308));
    EXPECT_TRUE(dlg->IsTimerActive(CCallLogDlg::kRepaintTimer));
}

TEST_F(CallLogDlgTest, ReversedOrderAndHiddenColumnsFollowTheDialerSettings) {
    // Order 0 reverses the columns, so field f appears in column 7 - f: the number, field 2, goes
    // to column 5, and the hidden destination, field 3, is column 4.
    settings.dialerSettings[app::kCallLogColumnOrder] = 0;
    settings.dialerSettings[app::kCallLogColumn1 + 3] = 0;  // destination hidden
    WriteCalls({"111"});
    auto dlg = Open();
    EXPECT_EQ(dlg->List()->headerItem()->text(0), "Cost");
    EXPECT_EQ(dlg->List()->headerItem()->text(7), "Date");
    EXPECT_EQ(Column(*dlg, 5), (std::vector<std::string>{"111"}));
    EXPECT_TRUE(dlg->List()->isColumnHidden(4));
    EXPECT_FALSE(dlg->List()->isColumnHidden(5));
    // Exit writes the columns back in field order.
    Click(*dlg, CCallLogDlg::kButtonSaveAndClose);
    // Whatever the display order, the saved fields come back in field order, with the number at
    // index 2 and the direction at index 4.
    const CallLogFile::Contents saved = File().Load();
    ASSERT_EQ(saved.records.size(), 1u);
    EXPECT_EQ(saved.records[0].fields[2], "111");
    EXPECT_EQ(saved.records[0].fields[4], "Outbound");
}

TEST_F(CallLogDlgTest, ColumnsWidenToTheirWidestTextPlusPadding) {
    CallFacts call = Call("123", 5);
    call.destination = "A destination with a much longer description than its header";
    ASSERT_TRUE(File().WriteCall(call, 1'800'000'000));
    auto dlg = Open();
    const QFontMetrics metrics = dlg->List()->fontMetrics();
    // The padding is 15 pixels on top of the widest text, whether that is a cell or the title.
    EXPECT_EQ(dlg->List()->columnWidth(3),
              metrics.horizontalAdvance(QString::fromStdString(call.destination)) + 15);
    // Titles are measured in the header's font.
    const QFontMetrics header(skin::CSkinHeaderCtrl::TextFont());
    EXPECT_EQ(dlg->List()->columnWidth(4), std::max(header.horizontalAdvance("Direction"),
                                                    metrics.horizontalAdvance("Outbound")) +
                                               15);
    EXPECT_EQ(dlg->List()->columnWidth(0),
              std::max(header.horizontalAdvance("Date"),
                       metrics.horizontalAdvance(dlg->List()->topLevelItem(0)->text(0))) +
                  15);
}

TEST_F(CallLogDlgTest, RefreshShowsEveryRecordTwice) {
    WriteCalls({"111", "222"});
    auto dlg = Open();
    Click(*dlg, CCallLogDlg::kButtonRefresh);
    // Refresh appends the file's records after the rows already shown instead of replacing them,
    // so two records give four rows.
    EXPECT_EQ(Column(*dlg, 2), (std::vector<std::string>{"111", "222", "111", "222"}));
}

TEST_F(CallLogDlgTest, DeletingAllAndExitDeletesTheFile) {
    WriteCalls({"111", "222"});
    auto dlg = Open();
    // Deleting everything empties the list and minimizes the window, but the file is untouched
    // until a save.
    Click(*dlg, CCallLogDlg::kButtonDeleteAll);
    EXPECT_EQ(dlg->List()->topLevelItemCount(), 0);
    EXPECT_TRUE(dlg->isMinimized());
    // The file changes only when the list is saved.
    ASSERT_TRUE(std::filesystem::exists(*File().Path()));
    Click(*dlg, CCallLogDlg::kButtonSaveAndClose);
    // Saving an empty list removes the file, closes the dialog and stops its repaint timer.
    EXPECT_FALSE(std::filesystem::exists(*File().Path()));
    EXPECT_TRUE(dlg->IsClosed());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->IsTimerActive(CCallLogDlg::kRepaintTimer));
}

TEST_F(CallLogDlgTest, DeleteOneRemovesTheFirstSelectedRow) {
    WriteCalls({"111", "222", "333"});
    auto dlg = Open();
    Click(*dlg, CCallLogDlg::kButtonDeleteOne);  // nothing selected
    EXPECT_EQ(dlg->List()->topLevelItemCount(), 3);
    // Row 2 is selected before row 1, yet row 1 ("222") is the one removed, because the first
    // selected row goes by list order, not by selection order.
    dlg->List()->topLevelItem(2)->setSelected(true);
    dlg->List()->topLevelItem(1)->setSelected(true);
    Click(*dlg, CCallLogDlg::kButtonDeleteOne);
    EXPECT_EQ(Column(*dlg, 2), (std::vector<std::string>{"111", "333"}));
    Click(*dlg, CCallLogDlg::kButtonSaveAndClose);
    const CallLogFile::Contents saved = File().Load();
    ASSERT_EQ(saved.records.size(), 2u);
    EXPECT_EQ(saved.records[1].fields[2], "333");
}

TEST_F(CallLogDlgTest, CloseWithoutSavingAndTheWindowCloseLeaveTheFileAlone) {
    WriteCalls({"111"});
    const std::string before = readFile(*File().Path());
    auto dlg = Open();
    Click(*dlg, CCallLogDlg::kButtonDeleteAll);
    // Both the close-without-saving button and a plain window close leave the file byte-for-byte
    // as it was.
    Click(*dlg, CCallLogDlg::kButtonCloseWithoutSaving);
    EXPECT_TRUE(dlg->IsClosed());
    EXPECT_EQ(readFile(*File().Path()), before);

    auto other = Open();
    EXPECT_FALSE(other->IsClosed());
    other->close();
    EXPECT_TRUE(other->IsClosed());
    EXPECT_EQ(readFile(*File().Path()), before);
}

TEST_F(CallLogDlgTest, MissingFileShowsAnEmptyListAndExitCreatesNothing) {
    auto dlg = Open();
    EXPECT_EQ(dlg->List()->topLevelItemCount(), 0);
    Click(*dlg, CCallLogDlg::kButtonSaveAndClose);
    // With no records, saving writes nothing, so no empty file appears.
    EXPECT_FALSE(std::filesystem::exists(*File().Path()));
}

TEST_F(CallLogDlgTest, DamagedFileShowsItsReadableRecordsAndKeepsTheRest) {
    WriteCalls({"111"});
    const std::string good = readFile(*File().Path());
    // An unreadable line is placed ahead of one good record.
    writeFile(*File().Path(), std::string("\x01\x02 garbage \xff\r\n", 14) + good);
    auto dlg = Open();
    EXPECT_EQ(Column(*dlg, 2), (std::vector<std::string>{"111"}));
    Click(*dlg, CCallLogDlg::kButtonSaveAndClose);
    // Only the readable record is listed. On save the good records are written first and the
    // unreadable line is kept after them, not dropped.
    EXPECT_EQ(readFile(*File().Path()), good + std::string("\x01\x02 garbage \xff\r\n", 14));
}

// A picture of the window for review, in the build folder.
TEST_F(CallLogDlgTest, ScreenshotOfTheCallLog) {
    WriteCalls({"004930123456", "0044201234567", "5550100", "18005551234"});
    // A call with zero ticks shows a row with no duration in the picture.
    CallFacts never = Call("0033140000000", 0);
    ASSERT_TRUE(File().WriteCall(never, 1'800'001'000));
    auto dlg = Open();
    dlg->List()->topLevelItem(1)->setSelected(true);
    QImage image(dlg->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    dlg->render(&image);
    const std::filesystem::path shots = std::filesystem::path(ORVANE_BINARY_DIR) / "ui-screenshots";
    std::filesystem::create_directories(shots);
    const QString file = QString::fromStdString((shots / "call_log.png").string());
    ASSERT_TRUE(image.save(file));
    // The 660 by 432 size comes from the skin. Comparing a pixel inside the list with one on the
    // background shows the list really painted.
    EXPECT_EQ(image.size(), QSize(660, 432));
    // The list area shows the rows, not the bare window background.
    EXPECT_NE(image.pixelColor(40, 100), image.pixelColor(5, 200));
}
