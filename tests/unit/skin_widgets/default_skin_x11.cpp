// The default skin on a real X server: the main window is really shaped, and every dialog is
// photographed into the build folder (skin-screenshots/) for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <map>
#include <memory>
#include <set>

#include "skin/messages_map.h"
#include "skin/widgets/color_edit.h"
#include "skin/widgets/control_style.h"
#include "skin/widgets/skin_button.h"
#include "skin/widgets/skin_dialog.h"
#include "skin/widgets/skin_images.h"
#include "skin/widgets/skin_list_ctrl.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "xvfb.h"

using namespace orvane;
using namespace orvane::test;

namespace {

// Path of the packed default skin in the build tree. SetUp skips every test while it is missing,
// so Xvfb is never started for an unbuilt skin.
const std::filesystem::path kContainer =
    std::filesystem::path(ORVANE_BINARY_DIR) / "bin" / "skins" / "skin.sk";
// Screenshots are written here so they can be looked at after the run. Tests create the folder
// themselves before saving.
const std::filesystem::path kShots = std::filesystem::path(ORVANE_BINARY_DIR) / "skin-screenshots";

// Xvfb and the one QApplication of this program, started on first use.
struct X11Session {
    // Declared first so it is destroyed last, after the QApplication that is connected to it has
    // gone.
    XvfbServer server;
    // Stays null when Xvfb did not start. SetUp tests this to skip instead of failing.
    std::unique_ptr<QApplication> app;
    // Receives a fresh copy of skin.sk before each test. Unpacked skin files land here too.
    TempDir skinFolder;

    // DISPLAY and QT_QPA_PLATFORM must be set before the QApplication exists, or Qt would connect
    // to another display or platform. argc and argv are static because QApplication requires them
    // to stay valid for its whole lifetime.
    X11Session() {
        if (!server.running()) {
            return;
        }
        qputenv("DISPLAY", server.display().c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "test_skin_widgets_x11";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
    }
};

// Kept apart from Session so the environment's TearDown can reset the session without creating
// one.
std::unique_ptr<X11Session>& SessionHolder() {
    static std::unique_ptr<X11Session> session;
    return session;
}

// Created on the first test that gets past the container check, then shared by all later tests in
// the program.
X11Session& Session() {
    if (!SessionHolder()) {
        SessionHolder() = std::make_unique<X11Session>();
    }
    return *SessionHolder();
}

// The application and Xvfb end with the tests, before Qt's own globals go at exit.
class X11Environment final : public ::testing::Environment {
  public:
    // Destroying the session deletes the skin folder, then the QApplication, then Xvfb, in reverse
    // member order.
    void TearDown() override { SessionHolder().reset(); }
};

// gtest takes ownership of the environment. The pointer is kept only so the registration runs
// during static initialisation.
[[maybe_unused]] ::testing::Environment* const kX11 =
    ::testing::AddGlobalTestEnvironment(new X11Environment);

// Content one preview fills into its dialog. Entries whose names or numbers the skin file does not
// define are never used.
struct Sample {
    std::map<std::string, QString> labels;  // label name -> text
    // Labels hidden after their text is set. Used for labels the preview leaves out.
    std::set<std::string> hiddenLabels;
    std::map<int, QString> fields;  // PHONENUMBERINFO entry -> text
    std::set<int> controls;         // CONTROLSINFO entries to place
    // One-based index into Buttons(). Zero means no button is latched.
    int latchedButton = 0;          // entry number shown latched
};

// A dialog that fills its skin with sample content the way the real dialogs do.
class PreviewDialog final : public skin::CSkinDialog {
  public:
    // main becomes the CSkinDialog parent. Only the file name is set here; Use and InitSkin must
    // follow before anything shows.
    PreviewDialog(std::string file, Sample sample, CSkinDialog* main)
        : CSkinDialog(main), file_(std::move(file)), sample_(std::move(sample)) {
        SetSkinFileName(file_);
    }

    std::string GetLanguageFileName() const override { return "language.leg"; }

    // Runs for each TEXTINFO entry while the skin loads. A name may both get text and be hidden.
    void OnTextInfo(int, std::string name, std::string) override {
        const auto it = sample_.labels.find(name);
        if (it != sample_.labels.end()) {
            SetLabelText(name, it->second);
        }
        if (sample_.hiddenLabels.count(name) != 0) {
            ShowLabel(name, false);
        }
    }

    // Puts a colour edit on each PHONENUMBERINFO rectangle, coloured from fields e (background)
    // and g (text). A field 30 pixels or taller gets a 19-pixel font, a shorter one gets 14.
    void OnPhoneNumberInfo(int number, std::string, std::string, std::string, std::string,
                           std::string e, skin::SkinRect rect, std::string,
                           std::string g) override {
        auto edit = std::make_unique<skin::CColorEdit>(this);
        edit->setGeometry(skin::ToQRect(rect));
        edit->SetBackgroundColor(skin::ToQColor(skin::ParseSkinColor(e)));
        edit->SetTextColor(skin::ToQColor(skin::ParseSkinColor(g)));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(rect.height() >= 30 ? 19 : 14);
        edit->setFont(font);
        const auto it = sample_.fields.find(number);
        if (it != sample_.fields.end()) {
            edit->setText(it->second);
        }
        // Only the second field of the login skin shows dots.
        if (file_ == "login_skin.ini" && number == 2) {
            edit->setEchoMode(QLineEdit::Password);
        }
        edit->show();
        // widgets_ owns the edit while it is also a Qt child of the dialog.
        widgets_.push_back(std::move(edit));
    }

    // Places only the CONTROLSINFO numbers listed in the sample. Phonebook and call log get a
    // list. An entry with a non-empty g becomes a button, and any other entry becomes a combo box.
    void OnControlsInfo(int number, std::string, std::string, std::string, std::string, std::string,
                        std::string f, skin::SkinRect rect, std::string g, std::string h) override {
        if (sample_.controls.count(number) == 0) {
            return;
        }
        const QColor field = skin::ToQColor(skin::ParseSkinColor(f));
        const QColor text = skin::ToQColor(skin::ParseSkinColor(h));
        std::unique_ptr<QWidget> w;
        if (file_ == "phonebook_skin.ini" || file_ == "calllog_skin.ini") {
            w = MakeList(text);
        } else if (!g.empty()) {
            // Known g names get readable captions; any other name is shown as it stands.
            static const std::map<std::string, QString> captions = {
                {"PLAY_SKEAKER_LABEL", "Test speaker"}, {"RECORD_LABEL", "Test microphone"}};
            const auto caption = captions.find(g);
            auto button = std::make_unique<QPushButton>(
                caption != captions.end() ? caption->second : QString::fromStdString(g), this);
            w = std::move(button);
        } else {
            auto combo = std::make_unique<QComboBox>(this);
            combo->addItem(file_ == "login_skin.ini" ? "English" : "Built-in audio (PulseAudio)");
            w = std::move(combo);
        }
        w->setParent(this);
        // Field f colours the control's background and h its text.
        w->setStyleSheet(skin::SkinControlStyleSheet(field, text));
        w->setGeometry(skin::ToQRect(rect));
        w->show();
        widgets_.push_back(std::move(w));
    }

    // Every checkbox gets the same dark field and white text and is shown ticked, whatever the
    // skin entry says.
    void OnCheckBoxInfo(int, std::string, std::string, skin::SkinRect rect, std::string) override {
        auto box = std::make_unique<QCheckBox>(this);
        box->setStyleSheet(skin::SkinControlStyleSheet(QColor(0x12, 0x16, 0x20), Qt::white));
        box->setGeometry(skin::ToQRect(rect));
        box->setChecked(true);
        box->show();
        widgets_.push_back(std::move(box));
    }

    // Must run after InitSkin, which creates the buttons. For example, latchedButton 3 latches
    // Buttons()[2].
    void Latch() {
        if (sample_.latchedButton > 0) {
            Buttons()[static_cast<std::size_t>(sample_.latchedButton - 1)]->SetLatched(true);
        }
    }

  private:
    // Header bitmaps come from the skin folder, so the skin must already be unpacked there.
    std::unique_ptr<QWidget> MakeList(const QColor& text) {
        auto list = std::make_unique<skin::CSkinListCtrl>(this);
        list->SetTextColor(text);
        list->Header()->LoadBitmaps(SkinFolder());
        const bool calls = file_ == "calllog_skin.ini";
        const QStringList headers =
            calls ? QStringList{"Date",      "Time",     "Number", "Destination",
                                "Direction", "Duration", "Rate",   "Cost"}
                  : QStringList{"Name", "Phone"};
        list->setHeaderLabels(headers);
        const std::vector<QStringList> rows =
            calls ? std::vector<QStringList>{{"12-Dec-26", "18:02:11", "442079460018",
                                              "United Kingdom", "Outbound", "00:04:12", "USD 0.02",
                                              "USD 0.10"},
                                             {"12-Dec-26", "16:40:55", "15550142", "", "Inbound",
                                              "00:01:03", "", ""},
                                             {"11-Dec-26", "09:12:30", "33142685300", "France",
                                              "Outbound", "00:12:47", "USD 0.03", "USD 0.39"}}
                  : std::vector<QStringList>{{"Alice Martin", "+1 555 0142"},
                                             {"Bob Nguyen", "+44 20 7946 0018"},
                                             {"Carla Ruiz", "+34 91 123 4567"},
                                             {"Dmitri Ivanov", "+7 495 555 0199"}};
        for (const QStringList& row : rows) {
            // The tree widget takes ownership of each item it is constructed with.
            new QTreeWidgetItem(list.get(), row);
        }
        // The second row is selected so the screenshot shows the selection colours.
        list->topLevelItem(1)->setSelected(true);
        // Each column takes its contents width plus 12, but at least the bold header text plus 24.
        // For example, content 60 and header 40 give max(72, 64) = 72.
        const QFontMetrics bold(QFont(QStringLiteral("Verdana"), -1, QFont::Bold));
        for (int c = 0; c < headers.size(); ++c) {
            list->resizeColumnToContents(c);
            const int header = bold.horizontalAdvance(headers[c]) + 24;
            list->setColumnWidth(c, std::max(list->columnWidth(c) + 12, header));
        }
        return list;
    }

    // Compared against skin file names to choose the login, phonebook and call-log variants.
    std::string file_;
    Sample sample_;
    // Members are destroyed before the QWidget base, so these delete the child widgets first and
    // the base then has none left to delete.
    std::vector<std::unique_ptr<QWidget>> widgets_;
};

// Processes events in 20 ms slices until done() holds or ms milliseconds pass. A timeout is not
// reported, so callers check the condition again afterwards.
template <typename Done>
void SpinUntil(Done done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// What the real X server shows under the window's rectangle.
QImage ScreenUnder(const QWidget& w) {
    // Events are flushed and 200 ms pass so the X server has drawn the window. Grabbing window 0
    // takes the screen itself, so whatever lies beneath shaped-away parts shows in the image.
    QCoreApplication::processEvents();
    QTest::qWait(200);
    const QRect r = w.frameGeometry();
    return w.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

class DefaultSkin : public ::testing::Test {
  protected:
    // Each test gets a new copy of the container, overwriting the old one, because tests unpack it
    // and delete the unpacked files again.
    void SetUp() override {
        if (!std::filesystem::exists(kContainer)) {
            GTEST_SKIP() << "the default skin has not been built: " << kContainer;
        }
        if (!Session().app) {
            GTEST_SKIP() << "Xvfb could not be started";
        }
        std::filesystem::copy_file(kContainer, Session().skinFolder.path() / "skin.sk",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Points a dialog at the session's skin folder and its container. Message boxes go to boxes_
    // rather than the screen.
    void Use(skin::CSkinDialog& dialog) {
        dialog.SetSkinContainerPath(Session().skinFolder.path() / "skin.sk");
        dialog.SetSkinFolder(Session().skinFolder.path());
        dialog.SetMessageBoxService(&boxes_);
    }

    // A new recorder per test, so each test sees only its own boxes.
    platform::RecordingMessageBox boxes_;
};

// Status texts for the main window, plus the dialled number in its first phone field.
Sample MainSample() {
    Sample s;
    s.labels = {{"Call_STATUS", "Online"},
                {"CALL_TIMER", "00:04:12"},
                {"DID_NUMBER", "My number  +1 555 0100"},
                {"USER_BALANCE", "Balance  USD 12.40"},
                {"DESTINATION_DESC", "United Kingdom"},
                {"RATE_DESC", "USD 0.02 / min"}};
    s.fields = {{1, "+44 20 7946 0018"}};
    return s;
}

}  // namespace

// Opens main.png's window at (60, 40) on Xvfb and checks the real screen, not the widget's own
// painting. Only the X shape can make the corners show the root window through.
TEST_F(DefaultSkin, MainWindowIsShapedOnTheXServer) {
    PreviewDialog main("skin.ini", MainSample(), nullptr);
    Use(main);
    main.SetUnpackSkin(true);
    ASSERT_TRUE(main.InitSkin());
    main.move(60, 40);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    const QImage shot = ScreenUnder(main);
    // Xvfb -wr has a white root window: the rounded corners show it, the inside does not.
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(shot.width() - 2, shot.height() - 2), QColor(Qt::white));
    // Mid-width, 30 pixels down, is inside the skin and must not show the root window.
    EXPECT_NE(shot.pixelColor(shot.width() / 2, 30), QColor(Qt::white));

    // Asks the X server itself whether the window carries a shape. The check is dropped when
    // xwininfo cannot run.
    const ProcessResult info =
        runProcess({"xwininfo", "-shape", "-id", std::to_string(main.winId())},
                   {{"DISPLAY", Session().server.display()}});
    if (info.exitCode == 0) {
        // A window without a shape reports "No window shape defined".
        EXPECT_NE(info.out.find("Window shape extents"), std::string::npos) << info.out;
    }
    // A refused shape or a load error would have put a message box here.
    EXPECT_TRUE(boxes_.shown().empty());
    // Removes what SetUnpackSkin extracted, leaving the copied container.
    main.DeleteUnpackedFiles();
}

// Moves the real pointer over KEY_5 and compares the screen with main_over.png at a probe point 6
// pixels inside its left edge, halfway down.
TEST_F(DefaultSkin, KeyUnderTheMouseShowsItsHoverImage) {
    PreviewDialog main("skin.ini", MainSample(), nullptr);
    Use(main);
    main.SetUnpackSkin(true);
    ASSERT_TRUE(main.InitSkin());
    main.move(60, 40);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QImage over;
    ASSERT_TRUE(skin::LoadPictureFile(Session().skinFolder.path() / "main_over.png", over));

    // Buttons()[4] is the fifth BUTTONINFO entry; the name check guards that assumption.
    skin::CSkinButton& key5 = *main.Buttons()[4];
    ASSERT_EQ(key5.Name(), "KEY_5");
    const QPoint probe = key5.geometry().topLeft() + QPoint(6, key5.height() / 2);
    // The pointer is moved in global coordinates, so the key's centre is mapped from dialog
    // coordinates first.
    QCursor::setPos(main.mapToGlobal(key5.geometry().center()));
    SpinUntil([&] { return key5.IsHovered(); });
    EXPECT_TRUE(key5.IsHovered());
    const QImage shot = ScreenUnder(main);
    // At the probe, the screen must match the hover image and differ from the main image.
    EXPECT_EQ(shot.pixelColor(probe), over.pixelColor(probe));
    EXPECT_NE(shot.pixelColor(probe), main.MainImage().pixelColor(probe));
    std::filesystem::create_directories(kShots);
    EXPECT_TRUE(shot.save(QString::fromStdString((kShots / "main_hover.png").string())));
    main.DeleteUnpackedFiles();
}

// Unpacks the skin once through the main window. Every other dialog then reads the same unpacked
// folder without unpacking again, so main must be initialised first.
TEST_F(DefaultSkin, ScreenshotOfEveryDialog) {
    std::filesystem::create_directories(kShots);
    PreviewDialog main("skin.ini", MainSample(), nullptr);
    Use(main);
    main.SetUnpackSkin(true);
    ASSERT_TRUE(main.InitSkin());

    // One dialog to photograph: its skin file, the screenshot name and its content.
    struct Shot {
        const char* file;
        const char* picture;
        Sample sample;
    };
    std::vector<Shot> shots;
    shots.push_back({"skin.ini", "main", MainSample()});
    {
        Sample s;
        // The language label is hidden.
        s.hiddenLabels = {"INTERFACE_LANGUAGE_LABEL"};
        s.fields = {{1, "4155550100"}, {2, "1234"}};
        shots.push_back({"login_skin.ini", "login", s});
    }
    {
        Sample s;
        s.labels = {{"DISPLAYNAME", "Alice Martin"},
                    {"ANI", "+1 555 0142"},
                    {"DID", "to +1 555 0100"},
                    {"ANSWER_MESSAGE_LABEL", "Answer or decline the call"}};
        shots.push_back({"inbound_skin.ini", "inbound", s});
    }
    {
        Sample s;
        s.labels = {{"SP_STATUS_LABEL", "Speaker test: ready"},
                    {"RECORD_STATUS_LABEL", "Microphone test: ready"}};
        // Labels for settings that are not shown. Only the three listed controls are placed, and
        // button 3 is shown latched.
        s.hiddenLabels = {
            "RINGTOME_LABEL",        "VOID_SITES_LABEL",         "SIP_PORT_LABEL",
            "LOCAL_PORT_LABEL",      "VPN_PORT_LABEL",           "VPN_CHECK",
            "CODEC_LABEL",           "RTP_LOW_PORT_LABEL",       "RTP_HIGN_PORT_LABEL",
            "PTIME_LABEL",           "USE_SELECTED_CODEC_LABEL", "INTERFACE_LANGUAGE_LABEL",
            "GENERAL_SETTINGS_LABEL"};
        s.controls = {2, 5, 6};
        s.latchedButton = 3;
        shots.push_back({"settings_skin.ini", "settings", s});
    }
    {
        Sample s;
        s.labels = {{"STATUS_LABEL", "Ready"}};
        s.controls = {1};
        shots.push_back({"phonebook_skin.ini", "phonebook", s});
    }
    {
        Sample s;
        s.fields = {{1, "Alice Martin"}, {2, "15550142"}};
        shots.push_back({"contact_details_skin.ini", "contact_details", s});
    }
    {
        Sample s;
        s.controls = {1};
        shots.push_back({"calllog_skin.ini", "calllog", s});
    }

    for (Shot& shot : shots) {
        // Each dialog is destroyed at the end of its iteration, before the next one is built.
        PreviewDialog dialog(shot.file, shot.sample, &main);
        Use(dialog);
        ASSERT_TRUE(dialog.InitSkin()) << shot.file;
        // Latching needs the buttons that InitSkin has just created.
        dialog.Latch();
        dialog.move(60, 40);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << shot.file;
        const QImage image = ScreenUnder(dialog);
        const std::filesystem::path out = kShots / (std::string(shot.picture) + ".png");
        EXPECT_TRUE(image.save(QString::fromStdString(out.string()))) << out;
        // The corners are cut away on every dialog.
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << shot.file;
        // Hidden before destruction so the next dialog's grab cannot show it.
        dialog.hide();
    }
    EXPECT_TRUE(boxes_.shown().empty());
    // Deleting once after the loop keeps the files in place while all dialogs read them.
    main.DeleteUnpackedFiles();
}
