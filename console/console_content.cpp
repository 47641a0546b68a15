/*
 * Stands in for the main window on content traffic, turning what it would show into event log
 * lines. The constructor builds the transfer object from the profile's CA file. Service() creates
 * the content service on first use, handing it this object as both view and ring tone store, along
 * with the transfer object, the process runner and folders under the application data folder.
 * Handle routes engine messages to it: text-message notices are logged and acknowledged,
 * content-list, list-response and downloaded messages are passed on, and anything else returns
 * false.
 */
#include "console/console_content.h"

#include "services/service_messages.h"
#include "services/service_paths.h"
#include "sip/window_messages.h"

namespace orvane::console {

ConsoleContent::ConsoleContent(EventLog& log, const app::ClientSettings& settings,
                               const app::BrandingProfile& profile,
                               const services::LoginSession& session,
                               const platform::Folders& folders, platform::MessageTarget* window,
                               platform::MessageBoxService& boxes)
    : log_(log),
      settings_(settings),
      profile_(profile),
      session_(session),
      folders_(folders),
      window_(window) {
    // transfer_ exists before Service() can run, and Service() needs *transfer_.
    services::TransferConfig transfer;
    transfer.mainWindow = window;
    transfer.messageBox = &boxes;
    transfer.caFile = services::ServiceCaFile(profile.caFile, folders);
    transfer_ = std::make_unique<services::CAutoUpgrade>(transfer);
}

// Made on first use: the user ID is known only after the login.
services::CContentService& ConsoleContent::Service() {
    if (!service_) {
        const std::filesystem::path app_data = services::ApplicationDataFolder(folders_);
        service_ = std::make_unique<services::CContentService>(services::CContentService::Context{
            .userId = settings_.userId,
            .agentId = profile_.agentId,
            .xmlApiUrl = profile_.xmlApiUrl,
            .xmlUrl = profile_.xmlUrl,
            .session = session_,
            .transfer = *transfer_,
            .window = window_,
            .view = *this,
            .ringTones = *this,
            .runner = runner_,
            .workFolder = app_data,
            // The console keeps what it fetches in the user's folder, even when run from a
            // writable program folder.
            .dataRoot = app_data,
            .downloadFolder = app_data / "data",
            .appDataFolder = app_data,
            .converter = folders_.programDir() / "orvane-ringtone-convert",
        });
    }
    return *service_;
}

bool ConsoleContent::Handle(const platform::PostedMessage& message,
                            const std::function<std::string()>& fetch_content_text) {
    // Checked before the switch because it depends on wParam too; a SIP event with another wParam
    // reaches the switch.
    if (message.msg == sip::WM_SIP_EVENT && message.wParam == sip::kEventContentDownload) {
        // A single item announces a text message: acknowledge it, as the window does.
        const std::string content_id = fetch_content_text();
        // The TEXT line is printed even for an empty id, as "TEXT ", but only a non-empty id is
        // acknowledged.
        log_.print("TEXT " + content_id);
        if (!content_id.empty()) {
            Service().SendMessageAck(content_id);
        }
        return true;
    }
    switch (message.msg) {
        case sip::WM_SIP_CONTENT_LIST:
            Service().OnContentNotification(fetch_content_text());
            return true;
        case services::WM_CONTENT_LIST_RESPONSE:
            Service().OnContentListResponse();
            return true;
        case services::WM_CONTENT_DOWNLOADED:
            Service().OnContentDownloaded();
            return true;
        default:
            return false;
    }
}

void ConsoleContent::ShowNotification(const std::vector<std::string>& lines,
                                      const services::NotificationTimes&) {
    std::string text;
    for (const auto& line : lines) {
        // Joins the lines with "|", so {"a", "b"} prints "NOTICE a|b". A separator is added only
        // once text is non-empty, so {"", "b"} gives "NOTICE b".
        text += (text.empty() ? "" : "|") + line;
    }
    log_.print("NOTICE " + text);
}

int ConsoleContent::RebuildRingToneLists(const std::string&) {
    // The console keeps no lists: the new tone goes last.
    return ringTones_ - 1;
}

void ConsoleContent::AppendRingTone(const std::string& path) {
    ++ringTones_;
    log_.print("RINGTONE " + path);
}

}  // namespace orvane::console
