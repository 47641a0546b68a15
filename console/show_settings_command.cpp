#include "console/one_shot_commands.h"

namespace orvane::console {

int runShowSettings(const Arguments& args) {
    if (!args.empty()) {
        return usageError("--show-settings takes no arguments");
    }
    return 0;
}

}  // namespace orvane::console
