// The web view module: a page control on Qt WebEngine.
#include <QUrl>
#include <QWebEngineView>

#include "ui/webview/web_page_control.h"

namespace orvane::ui {
namespace {

class WebPageView final : public QWebEngineView, public WebPageControl {
  public:
    explicit WebPageView(QWidget* parent) : QWebEngineView(parent) {
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (loadFinished_) {
                loadFinished_(ok);
            }
        });
    }
    QWidget* Widget() override { return this; }
    void Navigate(const QString& address) override { load(QUrl::fromUserInput(address)); }
    void SetLoadFinished(std::function<void(bool ok)> callback) override {
        loadFinished_ = std::move(callback);
    }
    QString Title() const override { return title(); }

  private:
    std::function<void(bool ok)> loadFinished_;
};

}  // namespace
}  // namespace orvane::ui

// The caller owns the control (it is also a child widget of `parent`).
extern "C" __attribute__((visibility("default"))) orvane::ui::WebPageControl*
orvane_create_web_page_control(QWidget* parent) {
    return new orvane::ui::WebPageView(parent);  // NOLINT: handed over to the caller
}
