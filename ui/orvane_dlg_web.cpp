// The main window's web pages: the skin's link buttons, the message-centre pages, the
// promotion and the upgrade news, each in a web page window placed by the link list. Without
// the web view module a page opens in the user's browser.
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include "services/account_pages.h"
#include "skin/widgets/skin_button.h"
#include "ui/language_text.h"
#include "ui/orvane_dlg.h"
#include "ui/tray/tray_icon.h"
#include "ui/upgrade_dlg.h"
#include "ui/web_dialog.h"
#include "ui/web_view_module.h"

namespace orvane::ui {

// When buildAddress is set, the address is built from the profile URL, the credentials and the
// link, and otherwise the request's address is used. The web view module is created once, from
// env_.webViewFolders or, when that is empty, from the program folder. A dialog without a page
// means no web view, so the address goes to the browser and the dialog is dropped.
void COrvaneDlg::OpenWebPage(const WebPageRequest& request) {
    const std::string address =
        request.buildAddress ? services::AccountPageAddress(profile_.url, AccountCredentials(),
                                                            static_cast<int>(request.link))
                             : request.address;
    if (!webViews_) {
        webViews_ = std::make_unique<WebViewModule>(
            env_.webViewFolders.empty() ? WebViewModule::FoldersOfProgram(programFolder_)
                                        : env_.webViewFolders);
    }
    auto dialog = std::make_unique<CWebDialog>(*webViews_, windowIcon());
    if (!dialog->HasPage()) {
        OpenInBrowser(address);
        return;
    }
    WindowRect rect = request.rect;
    // Placement by links uses the session's link placements, the main window frame and the screen
    // size. The screen falls back to the primary screen and then to 1024×768.
    if (request.placeByLinks) {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        const QRect frame = frameGeometry();
        rect = WebPageRect(ParseLinkPlacements(session_.linksData), request.link,
                           {frame.x(), frame.y(), frame.width(), frame.height()}, area.width(),
                           area.height());
    }
    dialog->Place(rect);
    const auto loading = SkinFolder() / "loading.html";
    // The error_code overload makes a filesystem error count as a missing file instead of
    // throwing, and then no loading page is shown.
    std::error_code error;
    dialog->Open(QString::fromStdString(request.title), QString::fromStdString(address),
                 std::filesystem::exists(loading, error) ? QString::fromStdString(loading.string())
                                                         : QString());
    // The dialog is kept until CloseWebDialogs so that it stays open.
    webDialogs_.push_back(std::move(dialog));
}

// An environment hook replaces the desktop browser when it is set. fromUserInput lets an address
// without a scheme still open.
void COrvaneDlg::OpenInBrowser(const std::string& address) {
    if (env_.openInBrowser) {
        env_.openInBrowser(address);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(address)));
}

services::AccountCredentials COrvaneDlg::AccountCredentials() const {
    return {session_.accountUser, session_.accountPin, profile_.dialerId};
}

// Uses the label of the button whose index matches, and the last match wins. With no match the
// title stays empty. The button number is also the page's link.
void COrvaneDlg::OpenLinkButtonPage(int button) {
    std::string title;
    for (const auto& b : Buttons()) {
        if (b->Index() == button) {
            title = LanguageText(b->LabelKey());
        }
    }
    OpenAccountPage(button, title);
}

void COrvaneDlg::OpenAccountPage(long link, const std::string& title) {
    WebPageRequest request;
    request.title = title;
    request.buildAddress = true;
    request.link = link;
    OpenWebPage(request);
}

// The address is built here from the message-centre URL, so buildAddress stays unset. The page
// number also serves as the link for placement.
void COrvaneDlg::OpenMessageCentrePage(int page, const std::string& title) {
    WebPageRequest request;
    request.address = services::AccountPageAddress(profile_.xmlMcUrl, AccountCredentials(), page);
    request.title = title;
    request.link = page;
    OpenWebPage(request);
}

void COrvaneDlg::OpenTextMessages() {
    OpenMessageCentrePage(services::kTextMessagesPage,
                          LanguageText("IDC_TEXT_MESSAGES_BROWSER_TITLE"));
    // Opening the messages clears the pending flag and the message icon in the tray.
    textMessagePending_ = false;
    RestoreTrayIcon();
}

void COrvaneDlg::OpenRingTones() {
    OpenMessageCentrePage(services::kRingTonesPage, LanguageText("IDC_RINGTONE_BROWSER_TITLE"));
}

// An empty URL opens nothing. The size picks a fixed rectangle, and with placeByLinks off that
// rectangle is used unchanged.
void COrvaneDlg::ShowPromotion(const std::string& url, const std::string& size,
                               const std::string& title) {
    if (url.empty()) {
        return;
    }
    const services::BrowserPlacement at = services::PromotionPlacement(size);
    WebPageRequest request;
    request.address = url;
    request.rect = {at.x, at.y, at.width, at.height};
    request.placeByLinks = false;
    request.title = title;
    OpenWebPage(request);
}

void COrvaneDlg::ShowWhatsNew() {
    if (!upgradeView_) {
        return;
    }
    // The address comes from the provider's answer: only web pages are opened.
    const QUrl address(QString::fromStdString(upgradeView_->WhatsNew()).trimmed());
    // Surrounding spaces are trimmed first. An invalid address, or any scheme other than http or
    // https, is dropped.
    if (!address.isValid() || (address.scheme() != "http" && address.scheme() != "https")) {
        return;
    }
    WebPageRequest request;
    request.address = address.toString().toStdString();
    request.title = LanguageText("AUTO_UPGRADE__TITLE_TEXT");
    OpenWebPage(request);
}

// Saves the recent numbers and closes every open web page when a login is sent.
void COrvaneDlg::LoginRequestSent() {
    WriteRecentNumbers();
    CloseWebDialogs();
}

// Each dialog is hidden and then destroyed by the clear.
void COrvaneDlg::CloseWebDialogs() {
    for (auto& dialog : webDialogs_) {
        dialog->hide();
    }
    webDialogs_.clear();
}

}  // namespace orvane::ui
