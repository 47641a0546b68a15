// pemba-call: makes the running softphone dial a number through the click-to-call component,
// as a web page does. Registered as the handler of tel: and callto: links.
//
//   pemba-call NUMBER | tel:NUMBER | callto:NUMBER
//   pemba-call --register [LIBRARY]     runs the component's DllRegisterServer
//   pemba-call --unregister [LIBRARY]   runs its DllUnregisterServer
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "pemba/call/link_number.h"
#include "pemba/icwebobj.h"
#include "platform/com/class_objects.h"

namespace {

using namespace orvane::platform::com;
namespace fs = std::filesystem;

int usage() {
    std::fprintf(stderr,
                 "usage: pemba-call NUMBER | tel:NUMBER | callto:NUMBER\n"
                 "       pemba-call --register [LIBRARY]\n"
                 "       pemba-call --unregister [LIBRARY]\n");
    return 2;
}

// The component beside this program (build folder) or in <prefix>/lib/orvane (installed).
fs::path defaultLibrary() {
    std::error_code ec;
    const fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    const fs::path beside = dir / "libpemba.so";
    if (fs::exists(beside, ec)) {
        return beside;
    }
    return dir.parent_path() / "lib" / "orvane" / "libpemba.so";
}

// Loads the library and runs one of its registration exports, as a registration tool does.
int runRegistration(const fs::path& library, const char* function) {
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "pemba-call: cannot load %s: %s\n", library.c_str(), ::dlerror());
        return 1;
    }
    const auto entry = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle, function));
    if (entry == nullptr) {
        std::fprintf(stderr, "pemba-call: %s has no %s\n", library.c_str(), function);
        ::dlclose(handle);
        return 1;
    }
    const HRESULT hr = entry();
    ::dlclose(handle);
    if (FAILED(hr)) {
        std::fprintf(stderr, "pemba-call: %s failed (0x%08X)\n", function, uint32_t(hr));
        return 1;
    }
    return 0;
}

HRESULT createObject(ComLibraries& libraries, ComPtr<orvane::pemba::ICWebObj>* object) {
    return libraries.CreateInstance(orvane::pemba::CLSID_CWebObj, orvane::pemba::IID_ICWebObj,
                                    object->put());
}

int call(const std::string& number) {
    ComLibraries libraries(
        orvane::platform::RegistryStore::forUser(orvane::platform::Hive::ClassesRoot));
    ComPtr<orvane::pemba::ICWebObj> object;
    HRESULT hr = createObject(libraries, &object);
    if (hr == REGDB_E_CLASSNOTREG) {
        // First use: register the component that came with this program.
        if (runRegistration(defaultLibrary(), "DllRegisterServer") == 0) {
            hr = createObject(libraries, &object);
        }
    }
    if (FAILED(hr)) {
        std::fprintf(stderr, "pemba-call: cannot create the click-to-call object (0x%08X)\n",
                     uint32_t(hr));
        return 1;
    }
    const Bstr text = Bstr::fromUtf8(number);
    hr = object->Call(text.get());
    if (FAILED(hr)) {
        std::fprintf(stderr, "pemba-call: the number is too long\n");
        return 1;
    }
    return 0;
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
        const fs::path library = argc == 3 ? fs::path(argv[2]) : defaultLibrary();
        return runRegistration(library,
                               first == "--register" ? "DllRegisterServer" : "DllUnregisterServer");
    }
    if (argc != 2 || first.starts_with("--")) {
        return usage();
    }
    const auto number = orvane::pemba::NumberFromLink(first);
    if (!number) {
        std::fprintf(stderr, "pemba-call: no phone number in '%s'\n", argv[1]);
        return 2;
    }
    return call(*number);
}
