#pragma once
// Opens the web view module on first use. The web engine inside it costs about 100 MB and a
// noticeable start, so nothing of it is mapped until a web page window is first shown.
#include <filesystem>
#include <memory>
#include <vector>

#include "ui/webview/web_page_control.h"

namespace orvane::ui {

class WebViewModule final {
  public:
    // Looks for the module in each folder in turn when first asked for a control.
    explicit WebViewModule(std::vector<std::filesystem::path> folders)
        : folders_(std::move(folders)) {}

    // The folders of a program in `program_dir`: beside it (portable) and its lib/orvane.
    static std::vector<std::filesystem::path> FoldersOfProgram(
        const std::filesystem::path& program_dir);

    // A new page control, a child of `parent`; null when the module is missing or unusable
    // (then pages go to the user's browser).
    std::unique_ptr<WebPageControl> CreateControl(QWidget* parent);

    bool Loaded() const { return create_ != nullptr; }

  private:
    bool Load();

    std::vector<std::filesystem::path> folders_;
    CreateWebPageControlFunction create_ = nullptr;
    bool tried_ = false;
};

}  // namespace orvane::ui
