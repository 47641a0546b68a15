/*
 * Drives a logged-in user's content exchanges through c_.transfer; each answer arrives later as a
 * window message that calls the matching On method. A content notification sends an enciphered
 * list request. Its answer is deciphered into a record whose file is downloaded into the user's
 * content folder, converted to a wav tone by the external converter, appended to the ring tones
 * and offered as the default. Alongside run message acknowledgements that can be resent with the
 * same stamp, queued content queries sent one per queue message, and a file queue that downloads
 * one address at a time. pendingDownload_, newToneIndex_ and fileRunning_ carry state from one
 * message to the next.
 */
#include "services/content_service.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/folders.h"
#include "services/content_cipher.h"
#include "services/content_record.h"
#include "services/content_request.h"
#include "services/encrypt.h"
#include "services/response_file.h"
#include "services/service_messages.h"
#include "services/xml_request.h"
#include "skin/messages_map.h"

namespace orvane::services {
namespace {

std::string Text(const std::string& key) {
    return skin::CMessagesMap::Instance().GetText(key);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string CContentService::ContentHeaders() const {
    return PostHeaders(InboundNumberTag(c_.session.didNumber));
}

void CContentService::ShowNotification(const std::vector<std::string>& lines) {
    c_.view.ShowNotification(lines, NotificationTimes{});
}

void CContentService::ShowLocationError(const std::string& detail) {
    std::string text = Text("IDC_RINGTONE_LOCATION_ERROR");
    if (!detail.empty()) {
        text += " " + detail;
    }
    ShowNotification({text});
}

bool CContentService::PostEnciphered(const std::string& envelope, const std::filesystem::path& file,
                                     uint32_t message) {
    const auto body = EncipherContentEnvelope(envelope, c_.session.contentKey);
    if (!body) {
        return false;
    }
    // True only means the body was enciphered and handed to Post with file, message and c_.window;
    // success is checked later by that message's handler.
    c_.transfer.Post(c_.xmlApiUrl, ContentHeaders(), *body, file.string(), message, c_.window);
    return true;
}

void CContentService::OnContentNotification(const std::string& text) {
    // The tray tip changes before any check, even for a notice that is malformed or arrives
    // without a content key.
    c_.view.SetTrayTip(Text("NEW_RINGTONE_IS_DOWNLOADING"));
    const auto notice = ParseContentNotice(text);
    if (!c_.session.contentKeyPresent || !notice) {
        return;
    }
    EnvelopeBFields fields;
    fields.transId = TransactionStampNow();
    fields.requestId = notice->requestNumber;
    fields.parameters = {{"UserID", c_.userId},
                         {"UIDType", "1"},
                         {"AgentID", c_.agentId},
                         {"LangID", "29"},
                         {"ContentID", notice->contentId}};
    PostEnciphered(EnvelopeB(fields), c_.workFolder / kContentListFile, WM_CONTENT_LIST_RESPONSE);
}

void CContentService::OnContentListResponse() {
    const std::filesystem::path file = c_.workFolder / kContentListFile;
    ResponseFileGuard remove(file);
    if (c_.transfer.Status() != kTransferSucceeded) {
        return;
    }
    const auto answer = ReadWholeFile(file);
    if (!answer) {
        return;
    }
    std::string plain;
    // An answer that does not decipher is handled as an empty result: nothing to show.
    if (DecryptContent(*answer, c_.session.contentKey, plain) != ContentCipherResult::kOk) {
        return;
    }
    const ContentRecord record = ParseContentRecord(plain);
    // Any nonzero result is shown with its number, including -1 for a result that was not a
    // number.
    if (record.result != 0) {
        ShowLocationError(std::to_string(record.result));
        return;
    }
    // The name becomes a file in the user's folder: a name with a folder part is refused.
    if (record.fileName.empty() || !IsPlainFileName(record.fileName)) {
        ShowLocationError({});
        return;
    }
    const auto folder = UserContentFolder(c_.dataRoot, c_.userId);
    // An empty or overlong user ID, or a folder that cannot be made, ends here without a message.
    if (!folder || !platform::ensurePrivateDirectory(*folder)) {
        return;
    }
    ShowNotification({Text("NEW_RINGTONE_IS_DOWNLOADING")});
    pendingDownload_ = *folder / record.fileName;
    // An empty return from Get means nothing started, so nothing is left pending for
    // OnContentDownloaded.
    if (c_.transfer.Get(record.address, pendingDownload_.string(), WM_CONTENT_DOWNLOADED).empty()) {
        pendingDownload_.clear();
    }
}

void CContentService::OnContentDownloaded() {
    std::error_code error;
    if (pendingDownload_.empty()) {
        return;
    }
    if (c_.transfer.Status() != kTransferSucceeded ||
        !std::filesystem::is_regular_file(pendingDownload_, error)) {
        // The download failed: no message, the notification stays as it was.
        std::filesystem::remove(pendingDownload_, error);
        pendingDownload_.clear();
        return;
    }
    const std::filesystem::path folder = pendingDownload_.parent_path();
    const std::string name = pendingDownload_.filename().string();
    // For "tone.mp3" the converter reads tone.mp3 and writes tone.wav, and afterwards the download
    // is kept as tone.dat; for "tone.wav" the converter reads tone.dat.
    const std::filesystem::path kept = folder / ReplaceExtension(name, "dat");
    const std::filesystem::path tone = folder / ReplaceExtension(name, "wav");
    std::vector<std::string> argv = ConverterArguments(c_.converter, folder, name);
    // The converter must not write over the file it reads: a tone that already ends in "wav"
    // is kept under its final name first.
    const bool kept_first = tone == pendingDownload_;
    if (kept_first) {
        std::filesystem::rename(pendingDownload_, kept, error);
        argv[2] = kept.string();
    }
    // c_.runner gets the arguments, c_.converterTimeout and a callback to the view's
    // KeepResponsive.
    c_.runner.Run(argv, c_.converterTimeout, [this] { c_.view.KeepResponsive(); });
    if (!kept_first) {
        std::filesystem::rename(pendingDownload_, kept, error);
    }
    pendingDownload_.clear();
    if (!std::filesystem::is_regular_file(tone, error)) {
        return;  // the converter failed: no new tone
    }
    c_.ringTones.AppendRingTone(tone.string());

    const int index = c_.view.RebuildRingToneLists(tone.string());
    const int stored = c_.view.StoredRingTone();
    // With tone 3 stored and the new tone listed at 2, the stored index becomes 4; an index of -1,
    // or one after the stored tone, leaves it unchanged.
    if (index >= 0 && index <= stored) {
        // The list grew before the selected tone: keep pointing at the same tone.
        c_.view.StoreRingTone(stored + 1);
    }
    newToneIndex_ = index;
    ShowNotification(
        {Text("NEW_RINGTONE_DOWNLOADED"), "", Text("SET_AS_DEFAULR_RINGTONE"), Text("IGNORE")});
}

void CContentService::OnNotificationChoice() {
    // The index from the last download is used once; -1 afterwards makes later calls do nothing
    // until a new tone arrives.
    if (newToneIndex_ < 0) {
        return;
    }
    c_.view.StoreRingTone(newToneIndex_);
    newToneIndex_ = -1;
}

void CContentService::SendMessageAck(const std::string& content_id) {
    ackContentId_ = content_id;
    // The stamp is taken once here, so ResendMessageAck repeats the same transaction.
    ackTransId_ = TransactionStampNow();
    ResendMessageAck();
}

void CContentService::ResendMessageAck() {
    if (ackContentId_.empty()) {
        return;
    }
    EnvelopeBFields fields;
    fields.transId = ackTransId_;
    fields.requestId = kRequestMessageAck;
    fields.parameters = {{"UserID", c_.userId},
                         {"UIDType", "1"},
                         {"AgentID", c_.agentId},
                         {"ContentID", ackContentId_},
                         {"Result", "0"}};
    PostEnciphered(EnvelopeB(fields), c_.workFolder / "message_ack.xml", WM_MESSAGE_ACK_RESPONSE);
}

void CContentService::QueueContentQuery(const std::string& request_number) {
    pendingQueries_.push_back(request_number);
}

void CContentService::QueueFileDownload(const std::string& address) {
    pendingFiles_.push_back(address);
    // While a download is running the address stays queued until OnFileDownloaded starts the next
    // one.
    if (!fileRunning_) {
        StartNextFile();
    }
}

void CContentService::OnContentQueue(platform::WPARAM parameter) {
    // Parameter 1 sends the oldest queued query as a GET; any other value moves the file queue on.
    if (parameter != 1) {
        StartNextFile();
        return;
    }
    if (pendingQueries_.empty()) {
        return;
    }
    EnvelopeBFields fields;
    fields.transId = "???";
    fields.requestId = pendingQueries_.front();
    pendingQueries_.pop_front();
    fields.parameters = {{"UserID", CEncrypt::Protect(c_.userId)},
                         {"UIDType", "4"},
                         {"AgentID", "??"},
                         {"LangID", "??"},
                         {"ContentID", "??"},
                         {"MacAddress", kDialerVersion},
                         {"ResponseType", "1"}};
    c_.transfer.Get(GetRequestAddress(c_.xmlUrl, EnvelopeB(fields)),
                    (c_.appDataFolder / kContentQueryFile).string(), WM_CONTENT_QUERY_RESPONSE);
}

void CContentService::StartNextFile() {
    // Cleared first, so a queue that empties without starting a download leaves nothing running.
    fileRunning_ = false;
    while (!pendingFiles_.empty()) {
        const std::string address = pendingFiles_.front();
        pendingFiles_.pop_front();
        // Takes the name after the last slash; with no slash, npos + 1 is 0 and the whole address
        // is the name.
        const std::string name = address.substr(address.find_last_of('/') + 1);
        if (!IsPlainFileName(name) || !platform::ensurePrivateDirectory(c_.downloadFolder)) {
            // An address with no usable name, or a download folder that cannot be made, is dropped
            // and the next one is tried.
            continue;
        }
        runningFile_ = c_.downloadFolder / name;
        if (!c_.transfer.Get(address, runningFile_.string(), WM_FILE_DOWNLOADED).empty()) {
            fileRunning_ = true;
            return;
        }
    }
}

void CContentService::OnFileDownloaded() {
    std::error_code error;
    // Checked because StartNextFile may have started nothing; a finished file becomes a ring tone,
    // and a failed one is removed.
    if (fileRunning_) {
        if (c_.transfer.Status() == kTransferSucceeded &&
            std::filesystem::is_regular_file(runningFile_, error)) {
            c_.ringTones.AppendRingTone(runningFile_.string());
        } else {
            std::filesystem::remove(runningFile_, error);
        }
    }
    StartNextFile();
}

}  // namespace orvane::services
