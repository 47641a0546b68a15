#pragma once
// Interactive mode: one command per input line, answered with "OK" or "ERR <reason>"; `wait`
// and `quit` are built in, the phone commands come from the table the caller supplies.

#include <functional>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "console/event_log.h"

namespace orvane::console {

// Runs one command; returns the empty text for success, else the reason for "ERR".
using CommandHandler = std::function<std::string(const std::vector<std::string>& args)>;

class InteractiveSession final {
  public:
    InteractiveSession(EventLog& log, std::map<std::string, CommandHandler> commands);

    // Reads commands until "quit" or the end of input; then runs `shutdown` and returns 0.
    int run(std::istream& in, const std::function<void()>& shutdown);

  private:
    std::string waitCommand(const std::vector<std::string>& args);

    EventLog& log_;
    std::map<std::string, CommandHandler> commands_;
};

}  // namespace orvane::console
