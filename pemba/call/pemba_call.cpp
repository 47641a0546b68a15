// pemba-call: makes the running softphone dial a number through the click-to-call component,
// as a web page does. Registered as the handler of tel: and callto: links.
//
//   pemba-call NUMBER | tel:NUMBER | callto:NUMBER
//   pemba-call --register [LIBRARY]     runs the component's DllRegisterServer
//   pemba-call --unregister [LIBRARY]   runs its DllUnregisterServer
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "pemba/call/component_client.h"
#include "pemba/call/link_number.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: pemba-call NUMBER | tel:NUMBER | callto:NUMBER\n"
                 "       pemba-call --register [LIBRARY]\n"
                 "       pemba-call --unregister [LIBRARY]\n");
    return 2;
}

// Prints what went wrong; 0 when nothing did.
int report(const std::string& error) {
    if (error.empty()) {
        return 0;
    }
    std::fprintf(stderr, "pemba-call: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    const std::string_view first = argv[1];
    if (first == "--register" || first == "--unregister") {
        if (argc > 3) {
            return usage();
        }
        const std::filesystem::path library =
            argc == 3 ? std::filesystem::path(argv[2]) : orvane::pemba::DefaultComponentLibrary();
        return report(orvane::pemba::RunComponentRegistration(
            library, first == "--register" ? "DllRegisterServer" : "DllUnregisterServer"));
    }
    if (argc != 2 || first.starts_with("--")) {
        return usage();
    }
    const auto number = orvane::pemba::NumberFromLink(first);
    if (!number) {
        std::fprintf(stderr, "pemba-call: no phone number in '%s'\n", argv[1]);
        return 2;
    }
    return report(orvane::pemba::CallThroughComponent(*number));
}
