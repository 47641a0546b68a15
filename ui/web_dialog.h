#pragma once
// CWebDialog: a top-level window showing one of the provider's web pages. A loading indicator
// (the skin's loading page) covers the page until it has finished loading. Closing the window
// only hides it; the main window destroys its web windows when it logs in again.
#include <QDialog>
#include <QIcon>
#include <QString>
#include <memory>

#include "ui/core/link_placement.h"
#include "ui/webview/web_page_control.h"

namespace orvane::ui {

class WebViewModule;

class CWebDialog final : public QDialog {
  public:
    // No parent: the window belongs to the desktop, not to the main window.
    CWebDialog(WebViewModule& module, const QIcon& icon);
    ~CWebDialog() override;

    // False when the web view module could not make the page control.
    bool HasPage() const { return page_ != nullptr; }

    // Topmost at `rect`; both controls at (0, 0), 6 pixels narrower and 25 lower than it.
    void Place(const WindowRect& rect);
    // Shows the window titled `title`, then loads `address` and the loading page.
    void Open(const QString& title, const QString& address, const QString& loading_page);

    WebPageControl* Page() { return page_.get(); }
    // Present until the page has finished loading.
    bool LoadingShown() const { return loading_ != nullptr; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override { hide(); }

  private:
    std::unique_ptr<WebPageControl> page_;
    std::unique_ptr<WebPageControl> loading_;
};

}  // namespace orvane::ui
