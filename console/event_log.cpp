/*
 * Writes each line to the output and keeps it under one mutex. waitFor scans from waitMark_, the
 * line after the previous match, so each line can satisfy at most one wait, and lines printed
 * before a wait began still count.
 */
#include "console/event_log.h"

namespace orvane::console {

void EventLog::print(const std::string& line) {
    {
        std::lock_guard lock(mutex_);
        std::fputs(line.c_str(), out_);
        std::fputc('\n', out_);
        std::fflush(out_);
        lines_.push_back(line);
    }
    printed_.notify_all();
}

bool EventLog::waitFor(const std::string& prefix, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    size_t scanned = waitMark_;
    const bool found = printed_.wait_for(lock, timeout, [&] {
        for (; scanned < lines_.size(); ++scanned) {
            if (lines_[scanned].starts_with(prefix)) {
                waitMark_ = scanned + 1;
                return true;
            }
        }
        return false;
    });
    return found;
}

}  // namespace orvane::console
