// orvane-console: the headless front end on the same settings, engine and services as the
// softphone. One-shot options print and exit; without one it reads commands from stdin.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/one_shot_commands.h"

namespace {

struct OneShotOption {
    const char* name;
    std::function<int(const orvane::console::Arguments&)> run;
};

const std::vector<OneShotOption>& oneShotOptions() {
    static const std::vector<OneShotOption> options = {
        {"--version", orvane::console::runVersion},
        {"--show-settings", orvane::console::runShowSettings},
        {"--nat-test", orvane::console::runNatTest},
    };
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& option : oneShotOptions()) {
        if (!args.empty() && args.front() == option.name) {
            return option.run({args.begin() + 1, args.end()});
        }
    }
    return orvane::console::runInteractive(args);
}
