/*
 * Interactive mode is the phone run: runInteractive hands its arguments to runPhone.
 */
#include "console/one_shot_commands.h"
#include "console/phone_console.h"

namespace orvane::console {

int runInteractive(const Arguments& args) {
    return runPhone(args);
}

}  // namespace orvane::console
