#pragma once
// The message-box service: a caption, a text and an icon shown to the user. The Qt front end
// shows a dialog; the console prints to standard error; tests record what would be shown.

#include <mutex>
#include <string>
#include <vector>

namespace orvane::platform {

enum class MessageBoxIcon { Information, Warning, Error, Question };

struct MessageBoxRequest {
    std::string caption;  // UTF-8
    std::string text;     // UTF-8
    MessageBoxIcon icon = MessageBoxIcon::Information;
};

class MessageBoxService {
  public:
    virtual ~MessageBoxService() = default;
    // Shows the box and returns when the user has dismissed it (or at once where nobody can).
    virtual void show(const MessageBoxRequest& request) = 0;
};

// Writes "caption: text" to standard error.
class StderrMessageBox final : public MessageBoxService {
  public:
    void show(const MessageBoxRequest& request) override;
};

class RecordingMessageBox final : public MessageBoxService {
  public:
    void show(const MessageBoxRequest& request) override;
    std::vector<MessageBoxRequest> shown() const;

  private:
    mutable std::mutex mutex_;  // boxes may be raised from any thread
    std::vector<MessageBoxRequest> shown_;
};

}  // namespace orvane::platform
