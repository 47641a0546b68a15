#include <iostream>

#include "console/event_log.h"
#include "console/interactive_session.h"
#include "console/one_shot_commands.h"

namespace orvane::console {

int runInteractive(const Arguments& args) {
    if (!args.empty()) {
        return usageError("unknown option: " + args.front());
    }
    EventLog log;
    InteractiveSession session(log, {});
    return session.run(std::cin, {});
}

}  // namespace orvane::console
