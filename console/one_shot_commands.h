#pragma once
// One-shot options of orvane-console: each prints its answer and returns the exit code.

#include <string>
#include <vector>

namespace orvane::console {

using Arguments = std::vector<std::string>;

// Exit code 2 with a one-line message on standard error: the arguments were wrong.
int usageError(const std::string& message);

int runVersion(const Arguments& args);
int runShowSettings(const Arguments& args);
int runNatTest(const Arguments& args);

// Interactive mode with its options (none yet): commands from stdin until quit.
int runInteractive(const Arguments& args);

}  // namespace orvane::console
