#pragma once
// The contract between the softphone and its web view module (liborvane_webview.so). The
// module carries the web engine, which is large and slow to start, so the program opens it only
// when the first web page window is shown and never links it.
#include <QString>
#include <QWidget>
#include <functional>

namespace orvane::ui {

// One web page inside a window: the page control and the loading indicator are both one.
class WebPageControl {
  public:
    virtual ~WebPageControl() = default;
    virtual QWidget* Widget() = 0;
    virtual void Navigate(const QString& address) = 0;
    // Called each time a page has finished loading; `ok` is false for a failed load.
    virtual void SetLoadFinished(std::function<void(bool ok)> callback) = 0;
    virtual QString Title() const = 0;
};

// The module's one export: a new control, a child of `parent`; null when it cannot be made.
using CreateWebPageControlFunction = WebPageControl* (*)(QWidget* parent);
inline constexpr const char* kCreateWebPageControlSymbol = "orvane_create_web_page_control";
inline constexpr const char* kWebViewModuleFileName = "liborvane_webview.so";

}  // namespace orvane::ui
