/*
 * Implements two boxes. The console box prints and returns at once. The recording box appends each
 * request under its mutex and hands back copies.
 */
#include "platform/message_box.h"

#include <cstdio>

namespace orvane::platform {

void StderrMessageBox::show(const MessageBoxRequest& request) {
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
}

void RecordingMessageBox::show(const MessageBoxRequest& request) {
    std::lock_guard lock(mutex_);
    shown_.push_back(request);
}

std::vector<MessageBoxRequest> RecordingMessageBox::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

}  // namespace orvane::platform
