/*
 * Holds the shared usage error, which prints a one-line message to standard error and returns 2,
 * and the --version command.
 */
#include <cstdio>

#include "console/one_shot_commands.h"
#include "console/version.h"

namespace orvane::console {

int usageError(const std::string& message) {
    std::fprintf(stderr, "orvane-console: %s\n", message.c_str());
    return 2;
}

int runVersion(const Arguments& args) {
    if (!args.empty()) {
        return usageError("--version takes no arguments");
    }
    std::printf("orvane-console %s\n", kOrvaneVersion);
    return 0;
}

}  // namespace orvane::console
