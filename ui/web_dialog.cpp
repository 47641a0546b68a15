/*
 * Hosts a web page control in a free-standing, always-on-top window, with a second control showing
 * a loading page stacked above it. When the page control reports a finished load, the loading
 * control is destroyed on the next event-loop turn, which uncovers the page.
 */
#include "ui/web_dialog.h"

#include <QCloseEvent>
#include <QTimer>

#include "ui/web_view_module.h"

namespace orvane::ui {
namespace {

// The window frame the controls leave free.
constexpr int kFrameWidth = 6;
constexpr int kFrameHeight = 25;

}  // namespace

CWebDialog::CWebDialog(WebViewModule& module, const QIcon& icon) : QDialog(nullptr) {
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    setWindowIcon(icon);
    page_ = module.CreateControl(this);
    // Without a page control no loading control is made either, and the window stays empty.
    if (page_) {
        loading_ = module.CreateControl(this);
        // Any finished load removes the indicator, failed loads included, because the result flag
        // is ignored.
        page_->SetLoadFinished([this](bool) {
            // Not inside the engine's own signal: the indicator is released afterwards.
            QTimer::singleShot(0, this, [this] { loading_.reset(); });
        });
    }
}

CWebDialog::~CWebDialog() = default;

void CWebDialog::Place(const WindowRect& rect) {
    setGeometry(rect.x, rect.y, rect.width, rect.height);
    // For a 400 by 300 rect both controls get 394 by 275; smaller sizes clamp at zero.
    const QRect inside(0, 0, std::max(0, rect.width - kFrameWidth),
                       std::max(0, rect.height - kFrameHeight));
    if (page_) {
        page_->Widget()->setGeometry(inside);
        if (loading_) {
            loading_->Widget()->setGeometry(inside);
            loading_->Widget()->raise();
        }
    }
}

void CWebDialog::Open(const QString& title, const QString& address, const QString& loading_page) {
    setWindowTitle(title);
    show();
    raise();
    if (!page_) {
        return;
    }
    page_->Navigate(address);
    if (loading_) {
        loading_->Navigate(loading_page);
    }
}

void CWebDialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the dialog and its loaded page alive; the window is only hidden.
    event->ignore();
    hide();
}

}  // namespace orvane::ui
