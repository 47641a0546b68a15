// The main window's phone book: one window and its service, created on first use and kept.
#include <QMessageBox>

#include "skin/widgets/color_edit.h"
#include "ui/language_text.h"
#include "ui/orvane_dlg.h"
#include "ui/phone_book_dlg.h"

namespace orvane::ui {

// The window and its service are built on the first call only, and later calls just bring the
// window forward. The name column comes first only when lineUp is 1. The askYesNo callback reads
// phoneBook_ when it runs, and by then the window has been stored. The service targets the new
// dialog as both its message window and its view. If OnInitDialog fails, both are released, so the
// next call builds them anew.
void COrvaneDlg::OpenPhoneBook() {
    if (!phoneBook_) {
        CPhoneBookDlg::Config config;
        config.languageFile = languageFile_;
        config.nameColumnFirst = settings_->lineUp == 1;
        config.dial = [this](const std::string& number) {
            numberField_->setText(QString::fromStdString(number));
            Dial();
        };
        config.askYesNo = [this](const std::string& text) {
            return QMessageBox::question(phoneBook_.get(), QLanguageText("APP_NAME"),
                                         QString::fromStdString(text)) == QMessageBox::Yes;
        };
        config.boxes = &env_.messageBoxes;
        auto dialog = std::make_unique<CPhoneBookDlg>(this, std::move(config));
        phoneBookService_ = std::make_unique<services::CPhoneBookService>(
            services::CPhoneBookService::Context{{settings_->userId, session_.userAgentId},
                                                 profile_.xmlApiUrl,
                                                 *transfer_,
                                                 &dialog->Messages(),
                                                 *dialog,
                                                 env_.folders.appDataDir()});
        dialog->SetService(phoneBookService_.get());
        phoneBook_ = std::move(dialog);
        if (!phoneBook_->OnInitDialog()) {
            phoneBookService_.reset();
            phoneBook_.reset();
            return;
        }
    }
    phoneBook_->show();
    phoneBook_->raise();
    phoneBook_->activateWindow();
}

}  // namespace orvane::ui
