/*
 * Shows the skinned about box. The constructor names about_skin.ini; OnInitDialog takes the skin
 * folder and its skin.sk container from the main window, loads the skin, fills the title and two
 * lines from the language texts and places the icon label. Run chains that into the modal loop.
 */
#include "ui/about_dlg.h"

#include <QLabel>

#include "ui/language_text.h"

namespace orvane::ui {
namespace {

constexpr int kIconSize = 56;
// The icon label covers x 24 to 80 and y 60 to 116.
const QPoint kIconAt(24, 60);

}  // namespace

CAboutDlg::CAboutDlg(std::string language_file, skin::CSkinDialog* main_window, QIcon icon)
    : CSkinDialog(main_window, main_window),
      languageFile_(std::move(language_file)),
      icon_(std::move(icon)) {
    SetSkinFileName("about_skin.ini");
    SetUnpackSkin(false);
}

CAboutDlg::~CAboutDlg() = default;

bool CAboutDlg::OnInitDialog() {
    // Without a main window the folder and container set earlier are used.
    if (MainWindow() != nullptr) {
        SetSkinFolder(MainWindow()->SkinFolder());
        SetSkinContainerPath(MainWindow()->SkinFolder() / "skin.sk");
    }
    if (!InitSkin()) {
        return false;
    }
    setWindowTitle(QLanguageText("ABOUT_TITLE"));
    SetLabelText("ABOUT_LINE1", QLanguageText("ABOUT_LINE1"));
    SetLabelText("ABOUT_LINE2", QLanguageText("ABOUT_LINE2"));
    iconLabel_ = std::make_unique<QLabel>(this);
    iconLabel_->setGeometry(QRect(kIconAt, QSize(kIconSize, kIconSize)));
    // A null icon still leaves the empty label placed and shown.
    if (!icon_.isNull()) {
        iconLabel_->setPixmap(icon_.pixmap(kIconSize, kIconSize));
    }
    iconLabel_->show();
    return true;
}

int CAboutDlg::Run() {
    // A failed skin load returns Rejected without showing the box.
    return OnInitDialog() ? exec() : Rejected;
}

void CAboutDlg::OnSkinButton(int, int, int) {
    // Both buttons (close and OK) only close the box.
    accept();
}

}  // namespace orvane::ui
