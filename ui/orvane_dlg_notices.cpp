// The main window's notices: text messages and downloaded ring tones announced in the notifier
// and the tray, the notifier's clicks, and the content downloads behind them.
#include <QCoreApplication>

#include "records/record_file.h"
#include "records/ring_tone_file.h"
#include "services/content_service.h"
#include "services/service_messages.h"
#include "services/service_paths.h"
#include "sip/sip_client.h"
#include "ui/language_text.h"
#include "ui/orvane_dlg.h"
#include "ui/orvane_dlg_content_port.h"
#include "ui/tray/taskbar_notifier.h"
#include "ui/tray/tray_icon.h"

namespace orvane::ui {

// Builds the content service only when a transfer object exists, because the service's context
// holds `*transfer_` by reference. contentUserId_ keeps the user id that the service was built
// with.
void COrvaneDlg::CreateContentService() {
    if (!transfer_) {
        return;
    }
    contentUserId_ = settings_->userId;
    // The port has to exist before the service is built, because the context binds `*contentPort_`
    // by reference as both the view and the ring-tone target.
    contentPort_ = std::make_unique<ContentPort>(*this);
    const auto data = env_.folders.dataDir();
    // The same application-data folder is passed as both the work folder and the app-data folder.
    // The data folder is passed as both the data root and the download folder.
    const auto app_data = services::ApplicationDataFolder(env_.folders);
    content_ = std::make_unique<services::CContentService>(services::CContentService::Context{
        .userId = settings_->userId,
        .agentId = profile_.agentId,
        .xmlApiUrl = profile_.xmlApiUrl,
        .xmlUrl = profile_.xmlUrl,
        .session = session_,
        .transfer = *transfer_,
        .window = &Messages(),
        .view = *contentPort_,
        .ringTones = *contentPort_,
        .runner = processRunner_,
        .workFolder = app_data,
        .dataRoot = data,
        .downloadFolder = data,
        .appDataFolder = app_data,
        .converter = programFolder_ / "orvane-ringtone-convert",
    });
}

// The notifier text is the heading, a blank line, the click prompt and then the Ignore line, all
// joined with CRLF.
void COrvaneDlg::TextMessageArrived() {
    Notify(LanguageText("IDS_NEW_TEXT_MESSAGE") + "\r\n\r\n" +
           LanguageText("IDS_CLICK_HERE_TO_READ_IT") + "\r\n" + LanguageText("IGNORE"));
    // Marking a message notice and clearing any ring-tone notice matters because OnNotifierClick
    // checks ringtoneNotice_ first. Without the reset, a click would go to the ring-tone choice
    // instead of the messages.
    messageNotice_ = true;
    ringtoneNotice_ = false;
    if (tray_) {
        tray_->SetIcon(messageIcon_, QLanguageText("IDS_NEW_TEXT_MESSAGE_ICON"), false);
    }
    // This flag lets the tray's Open command open the messages later, even after the notifier has
    // faded away.
    textMessagePending_ = true;
    // The id is empty when there is no SIP client. An ack is sent only when there is both a
    // content service and a non-empty id.
    const std::string content_id = client_ ? client_->FetchContentList() : std::string();
    if (content_ && !content_id.empty()) {
        content_->SendMessageAck(content_id);
    }
}

// Any click restores the tray icon and hides the notifier. A pending ring-tone notice wins over a
// message notice and is handled wherever the click lands. A message notice opens the messages only
// when the click is on the text. Each flag is cleared when it is handled, so a second click does
// nothing.
void COrvaneDlg::OnNotifierClick(bool on_text) {
    RestoreTrayIcon();
    if (notifier_) {
        notifier_->Hide();
    }
    if (ringtoneNotice_) {
        ringtoneNotice_ = false;
        if (content_) {
            content_->OnNotificationChoice();
        }
        return;
    }
    if (on_text && messageNotice_) {
        messageNotice_ = false;
        OpenTextMessages();
    }
}

// Returns false for an unknown message or when there is no content service, so the caller can
// route the message elsewhere. Every handled message returns true.
bool COrvaneDlg::HandleContentMessage(uint32_t msg, skin::WPARAM w) {
    if (!content_) {
        return false;
    }
    switch (msg) {
        case services::WM_SIP_CONTENT_LIST:
            // Without a client, the service is handed an empty content list.
            content_->OnContentNotification(client_ ? client_->FetchContentList() : "");
            return true;
        case services::WM_CONTENT_LIST_RESPONSE:
            content_->OnContentListResponse();
            return true;
        case services::WM_CONTENT_DOWNLOADED:
            content_->OnContentDownloaded();
            // A finished download that leaves a new tone pending turns the notice into a ring-tone
            // notice, so the next notifier click goes to OnNotificationChoice.
            if (content_->NewTonePending()) {
                ringtoneNotice_ = true;
                messageNotice_ = false;
            }
            return true;
        case services::WM_NOTIFICATION_SET_TONE:
        case services::WM_NOTIFICATION_SET_TONE_TOO:
            content_->OnNotificationChoice();
            return true;
        case services::WM_MESSAGE_ACK_AGAIN:
            content_->ResendMessageAck();
            return true;
        case services::WM_CONTENT_QUEUE:
            content_->OnContentQueue(w);
            return true;
        case services::WM_FILE_DOWNLOADED:
            content_->OnFileDownloaded();
            return true;
        default:
            return false;
    }
}

// The parent folder must equal the data folder exactly. For example, a file in a subfolder of the
// data folder takes the second branch. When the ring-tone file has no path, nothing is written.
void COrvaneDlg::AppendRingTone(const std::string& path) {
    const records::RingToneFile file({env_.folders.dataDir(), settings_->userId});
    // A download of the data folder is recorded as the ring-tone file's rule says; a converted
    // tone elsewhere keeps its own path.
    if (std::filesystem::path(path).parent_path() == env_.folders.dataDir()) {
        file.Add(path);
    } else if (file.Path()) {
        records::AppendRecordLines(*file.Path(), {path});
    }
}

}  // namespace orvane::ui
