#pragma once
// Content from the provider's service: ring tones offered after a content notification
// (request, decipher, download, convert, add to the ring tones), acknowledgements of text
// messages, the content query and the queue of plain file downloads.

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/message_target.h"
#include "platform/process_runner.h"
#include "services/auto_upgrade.h"
#include "services/content_view.h"
#include "services/login_session.h"

namespace orvane::services {

inline constexpr const char* kContentListFile = "Ringtones.xml";
inline constexpr const char* kContentQueryFile = "login.xml";

class CContentService final {
  public:
    struct Context {
        std::string userId;   // of ClientSettings, in clear
        std::string agentId;  // profile key agentid
        std::string xmlApiUrl;
        std::string xmlUrl;
        const LoginSession& session;
        CAutoUpgrade& transfer;
        platform::MessageTarget* window;  // receives the completion messages
        ContentView& view;
        RingToneStore& ringTones;
        platform::ProcessRunner& runner;
        std::filesystem::path workFolder;      // the content list answer
        std::filesystem::path dataRoot;        // holds Data/Bin/Lib/<user folder>
        std::filesystem::path downloadFolder;  // plain file downloads ("data")
        std::filesystem::path appDataFolder;   // the content query answer
        std::filesystem::path converter;       // the ring-tone converter program
        std::chrono::milliseconds converterTimeout{30000};
    };

    explicit CContentService(Context context) : c_(std::move(context)) {}

    // 1150: a content notification with two items ("contentid,NNN").
    void OnContentNotification(const std::string& text);
    // 1151: deciphers the answer and starts the download of the offered ring tone.
    void OnContentListResponse();
    // 1152: converts the downloaded tone and adds it to the ring tones.
    void OnContentDownloaded();
    // 1147, 1148: the user chose the new tone in the notification window.
    void OnNotificationChoice();

    // Request 754 for a received text message; 1153 sends it again.
    void SendMessageAck(const std::string& content_id);
    void ResendMessageAck();

    // Request numbers the content notification handling left pending.
    void QueueContentQuery(const std::string& request_number);
    // Addresses to fetch one at a time into the download folder.
    void QueueFileDownload(const std::string& address);
    // 1076: parameter 1 sends the next content query; any other continues the file queue.
    void OnContentQueue(platform::WPARAM parameter);
    // 1075: a queued file arrived; records it and starts the next.
    void OnFileDownloaded();

    // The downloaded file of the running ring-tone download.
    const std::filesystem::path& PendingDownload() const { return pendingDownload_; }
    // A downloaded tone waits for the user's choice in the notification window.
    bool NewTonePending() const { return newToneIndex_ >= 0; }

  private:
    std::string ContentHeaders() const;
    void ShowNotification(const std::vector<std::string>& lines);
    void ShowLocationError(const std::string& detail);
    void StartNextFile();
    // The enciphered POST of an envelope B; false when enciphering failed.
    bool PostEnciphered(const std::string& envelope, const std::filesystem::path& file,
                        uint32_t message);

    Context c_;
    std::filesystem::path pendingDownload_;
    int newToneIndex_ = -1;  // set by a finished download, cleared by the user's choice
    std::string ackContentId_;
    std::string ackTransId_;
    std::deque<std::string> pendingQueries_;
    std::deque<std::string> pendingFiles_;
    bool fileRunning_ = false;
    std::filesystem::path runningFile_;
};

}  // namespace orvane::services
