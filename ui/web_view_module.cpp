/*
 * Finds and opens the web view shared library lazily, on the first request for a control, and
 * keeps its factory function for every later control.
 */
#include "ui/web_view_module.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/shared_library.h"

namespace orvane::ui {

std::vector<std::filesystem::path> WebViewModule::FoldersOfProgram(
    const std::filesystem::path& program_dir) {
    // For /opt/orvane/bin this gives /opt/orvane/bin and /opt/orvane/lib/orvane, searched in that
    // order.
    return {program_dir, program_dir.parent_path() / "lib" / "orvane"};
}

bool WebViewModule::Load() {
    // Only one attempt is ever made, so a failed search is not repeated.
    if (tried_) {
        return create_ != nullptr;
    }
    tried_ = true;
    for (const auto& folder : folders_) {
        const auto file = folder / kWebViewModuleFileName;
        std::error_code error;
        // The error_code overload makes an unreadable path count as absent instead of throwing.
        if (!std::filesystem::is_regular_file(file, error)) {
            continue;
        }
        // The browser's sandbox refuses to run as root; only then is it switched off.
        if (::geteuid() == 0) {
            ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        }
        void* library = platform::OpenSharedLibrary(file.c_str());
        // The first folder whose library exports the factory wins; otherwise the search moves on
        // to the next folder.
        if (platform::ResolveFunction(library, kCreateWebPageControlSymbol, &create_)) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<WebPageControl> WebViewModule::CreateControl(QWidget* parent) {
    if (!Load()) {
        return nullptr;
    }
    return std::unique_ptr<WebPageControl>(create_(parent));
}

}  // namespace orvane::ui
