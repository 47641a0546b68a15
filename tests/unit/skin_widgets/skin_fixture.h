/*
 * Builds a throwaway skin folder whose screen images are each a single colour at 200 × 180, and a
 * definition file that covers every section the dialog parses. RecordingDialog turns every hook
 * call into one text line in calls. Tests call SkinTestApp before creating any widget, then create
 * a TestSkinFolder, then call UseSkin and InitSkin. Message boxes go to the dialog's own
 * RecordingMessageBox, so errors are recorded, not shown.
 */
#pragma once
// A skin folder with plain-coloured screen images and a recording dialog for the control tests.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "skin/widgets/skin_dialog.h"
#include "support/temp_dir.h"

namespace orvane::test {

// The one QApplication of the test program. It is destroyed when the tests end (qt_app.cpp),
// before Qt's own globals go at exit.
inline std::unique_ptr<QApplication>& SkinTestAppHolder() {
    // Owns the QApplication so it can be destroyed explicitly rather than by static destruction.
    static std::unique_ptr<QApplication> app;
    return app;
}

// Uses the offscreen platform unless QT_QPA_PLATFORM is already set. The first call creates the
// application and later calls return the same one. argc and argv are static because QApplication
// requires them to outlive it.
inline QApplication& SkinTestApp() {
    static int argc = 1;
    static char name[] = "test_skin_widgets";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::unique_ptr<QApplication>& app = SkinTestAppHolder();
    if (!app) {
        app = std::make_unique<QApplication>(argc, argv);
    }
    return *app;
}

// Every screen image is one colour, so a painted control shows which image it used.
inline const QColor kMainColor{200, 30, 30};
inline const QColor kOverColor{30, 200, 30};
inline const QColor kDownColor{30, 30, 200};
inline const QColor kDisabledColor{120, 120, 120};

// The image format follows the file extension. A failed save is not reported.
inline void WriteImage(const std::filesystem::path& file, int w, int h, const QColor& color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    image.save(QString::fromStdString(file.string()));
}

// A mask with white corners of `corner` pixels, black elsewhere.
inline void WriteMask(const std::filesystem::path& file, int w, int h, int corner) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    // Only the top-left corner is whitened; with corner 10, pixels 0 to 9 on both axes fall
    // outside the window.
    p.fillRect(0, 0, corner, corner, Qt::white);
    p.end();
    image.save(QString::fromStdString(file.string()));
}

// Button, text and trackbar rectangles are given as left, top, width, height, so KEY_1 covers x 10
// to 40 and y 20 to 60. MENUINFO1 and MENUINFO3 exist with no MENUINFO2 between them.
inline const char* kTestSkinIni =
    "[Screen]\n"
    "Main=main.png\nMask=mask.png\nOver=over.png\nDown=down.png\nDisabled=disabled.png\n"
    "[AGENTINFO]\nagentid=77\n"
    "[BUTTONINFO]\n"
    "1=KEY_1, 10, 20, 30, 40, BUTTON_1, F\n"
    "2=LATCH, 50, 20, 30, 40, BUTTON_2, T\n"
    "[TEXTINFO]\n"
    "1=STATUS, DejaVu Sans, TRUE, TRUE, LEFT, -12, 255, 10, 70, 60, 16, Ready, EXTRA1\n"
    "2=WIDE, DejaVu Sans, FALSE, TRUE, CENTER, -12, 0, 10, 90, 150, 16, , EXTRA2\n"
    "[TRACKBARINFO]\n"
    "1=TRACKBAR_SP, thumb.png, thumb.png, 170, 10, 16, 120, V, 30, 0\n"
    "2=TRACKBAR_MIC, thumb.png, thumb.png, 10, 140, 120, 16, H, 50, 0\n"
    "[PROGRESSINFO]\n"
    "1=LEVEL, Level, 100, 60, 20, 80, H\n"
    "[PHONENUMBERINFO]\n1=NUM, a, b, c, d, 255, 1, 2, 3, 4, f, 65280\n"
    "[CONTROLSINFO]\n1=CTL, a, b, c, d, e, f, 5, 6, 7, 8, g, h\n"
    "[IPADDRESSINFO]\nIpVector=10.0.0.1,,10.0.0.2\n"
    "[MENUINFO1]\n1=M, ITEM_A, 1, 0\n2=M, -, 0, 0\n"
    "[MENUINFO3]\n1=M, ITEM_C, 3, 23\n"
    "[CHECKBOXINFO]\n1=a, b, 1, 2, 3, 4, TRUE\n";

// A skin folder holding the container, the definition file and the images.
class TestSkinFolder {
  public:
    // skin.sk is only a placeholder, so any dialog that unpacks needs a real container written
    // over it. The 200 × 180 images match the window size the tests expect, and the mask cuts a
    // 10-pixel corner.
    explicit TestSkinFolder(const std::string& ini = kTestSkinIni) {
        writeFile(dir_.path() / "skin.sk", "placeholder");
        writeFile(dir_.path() / "test_skin.ini", ini);
        WriteImage(dir_.path() / "main.png", 200, 180, kMainColor);
        WriteImage(dir_.path() / "over.png", 200, 180, kOverColor);
        WriteImage(dir_.path() / "down.png", 200, 180, kDownColor);
        WriteImage(dir_.path() / "disabled.png", 200, 180, kDisabledColor);
        WriteImage(dir_.path() / "thumb.png", 16, 16, Qt::yellow);
        WriteMask(dir_.path() / "mask.png", 200, 180, 10);
    }
    const std::filesystem::path& path() const { return dir_.path(); }

  private:
    TempDir dir_;
};

// Records every hook call as one line of text.
class RecordingDialog : public skin::CSkinDialog {
  public:
    using CSkinDialog::CSkinDialog;

    // One line per hook call, in the order the hooks ran.
    std::vector<std::string> calls;

    // Sets the container, folder, definition file and message box service, in that order, before
    // InitSkin. The definition file defaults to the fixture's test_skin.ini.
    void UseSkin(const std::filesystem::path& folder, const std::string& file = "test_skin.ini") {
        SetSkinContainerPath(folder / "skin.sk");
        SetSkinFolder(folder);
        SetSkinFileName(file);
        SetMessageBoxService(&boxes);
    }

    // Records each message box, so tests can count the boxes and read their text.
    platform::RecordingMessageBox boxes;

    std::string GetLanguageFileName() const override { return "language.leg"; }

    // Records the button number, its left edge and its bottom edge.
    void OnSkinButton(int number, int left, int bottom) override {
        Add("button " + N(number) + " " + N(left) + " " + N(bottom));
    }
    void OnControlHover(std::string name, int x, int y) override {
        Add("hover " + name + " " + N(x) + " " + N(y));
    }
    void OnLabelClicked(std::string name) override { Add("label " + name); }
    void AfterLabelClicked() override { Add("after label"); }
    // Calls the base after recording, and the base adds the volume line for TRACKBAR_SP and
    // TRACKBAR_MIC.
    void OnTrackbarChanged(std::string name, int code, int position) override {
        Add("trackbar " + name + " " + N(code) + " " + N(position));
        CSkinDialog::OnTrackbarChanged(name, code, position);
    }
    void OnVolumeChanged(int kind, int value) override {
        Add("volume " + N(kind) + " " + N(value));
    }
    void OnProgressClicked(std::string name) override { Add("progress " + name); }
    void OnTextInfo(int number, std::string name, std::string extra) override {
        Add("text " + N(number) + " " + name + " " + extra);
    }
    // Records a, e, the rectangle's left and bottom, then f and g.
    void OnPhoneNumberInfo(int number, std::string a, std::string, std::string, std::string,
                           std::string e, skin::SkinRect r, std::string f, std::string g) override {
        Add("phone " + N(number) + " " + a + " " + e + " " + N(r.left) + " " + N(r.bottom) + " " +
            f + " " + g);
    }
    // The fifth field is named e and the sixth d, so the recorded line shows them in swapped
    // order.
    void OnControlsInfo(int number, std::string a, std::string, std::string, std::string e,
                        std::string d, std::string, skin::SkinRect r, std::string,
                        std::string h) override {
        Add("controls " + N(number) + " " + a + " " + e + " " + d + " " + N(r.right) + " " + h);
    }
    void OnMenuInfo(int menu, int position, std::string f2, std::string f3,
                    std::string f4) override {
        Add("menu " + N(menu) + " " + N(position) + " " + f2 + " " + f3 + " " + f4);
    }
    void OnCheckBoxInfo(int position, std::string a, std::string, skin::SkinRect,
                        std::string c) override {
        Add("checkbox " + N(position) + " " + a + " " + c);
    }
    // Records the timer id and returns 0 to the caller.
    int OnTimerHook(int id) override {
        Add("timer " + N(id));
        return 0;
    }
    void OnMessage24(platform::WPARAM w, platform::LPARAM l) override {
        Add("msg24 " + N(w) + " " + N(l));
    }
    void OnMessage29(platform::WPARAM w, platform::LPARAM l) override {
        Add("msg29 " + N(w) + " " + N(l));
    }
    void OnMessage32(platform::WPARAM w, platform::LPARAM l) override {
        Add("msg32 " + N(w) + " " + N(l));
    }
    void OnMessage34(platform::WPARAM w, platform::LPARAM l) override {
        Add("msg34 " + N(w) + " " + N(l));
    }
    void OnMenuCommand8009() override { Add("command 8009"); }
    void OnMenuCommand8007() override { Add("command 8007"); }

    // Tests compare calls as a whole, so Clear runs before the action under test.
    void Add(std::string call) { calls.push_back(std::move(call)); }
    void Clear() { calls.clear(); }

  private:
    // Formats any number, WPARAM and LPARAM included, with std::to_string.
    template <typename T>
    static std::string N(T value) {
        return std::to_string(value);
    }
};

}  // namespace orvane::test
