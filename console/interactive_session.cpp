/*
 * Reads commands one line at a time, splits each on whitespace, and answers every non-blank
 * command other than quit with one "OK" or "ERR <reason>" line in the event log. wait is handled
 * here through EventLog::waitFor; other names come from the caller's table.
 */
#include "console/interactive_session.h"

#include <charconv>
#include <sstream>

namespace orvane::console {
namespace {

constexpr int kDefaultWaitSeconds = 10;
constexpr int kLongestWaitSeconds = 24 * 3600;

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

}  // namespace

InteractiveSession::InteractiveSession(EventLog& log,
                                       std::map<std::string, CommandHandler> commands)
    : log_(log), commands_(std::move(commands)) {}

std::string InteractiveSession::waitCommand(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) {
        return "usage: wait EVENT [SECONDS]";
    }
    int seconds = kDefaultWaitSeconds;
    if (args.size() == 2) {
        const std::string& text = args[1];
        // The whole text must parse: "5s" leaves end short, and "-1" fails the range check, as
        // does anything above one day.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (error != std::errc() || end != text.data() + text.size() || seconds < 0 ||
            seconds > kLongestWaitSeconds) {
            return "bad SECONDS: " + text;
        }
    }
    // An empty answer prints OK; "wait REG 3" with no matching line within three seconds prints
    // "ERR timeout".
    return log_.waitFor(args[0], std::chrono::seconds(seconds)) ? "" : "timeout";
}

int InteractiveSession::run(std::istream& in, const std::function<void()>& shutdown) {
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> parts = words(line);
        // Blank lines get no answer.
        if (parts.empty()) {
            continue;
        }
        const std::string name = parts.front();
        parts.erase(parts.begin());
        // quit gets no answer; like the end of input, it still runs shutdown.
        if (name == "quit") {
            break;
        }
        std::string error;
        if (name == "wait") {
            error = waitCommand(parts);
        } else if (auto it = commands_.find(name); it != commands_.end()) {
            error = it->second(parts);
        } else {
            error = "unknown command: " + name;
        }
        log_.print(error.empty() ? "OK" : "ERR " + error);
    }
    if (shutdown) {
        shutdown();
    }
    return 0;
}

}  // namespace orvane::console
