/*
 * Locates, registers and uses the click-to-call component through the COM helpers over the
 * per-user class registry. CallThroughComponent creates the object by class id. When the class is
 * unregistered or its library missing, it runs the default library's DllRegisterServer and retries
 * once, then passes the number to Call as a BSTR. Every public function reports success as an
 * empty string and failure as readable text.
 */
#include "pemba/call/component_client.h"

#include <dlfcn.h>

#include <cstdio>

#include "pemba/icwebobj.h"
#include "platform/com/class_objects.h"

namespace orvane::pemba {
namespace {

namespace fs = std::filesystem;
using namespace platform::com;

std::string HexResult(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(hr));
    return text;
}

// Follows the /proc link of the running executable. If reading it fails, the path is empty and so
// is its parent.
fs::path RunningProgramDir() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

HRESULT CreateObject(ComLibraries& libraries, ComPtr<ICWebObj>* object) {
    return libraries.CreateInstance(CLSID_CWebObj, IID_ICWebObj, object->put());
}

}  // namespace

fs::path DefaultComponentLibrary(const fs::path& program_dir) {
    std::error_code ec;
    const fs::path beside = program_dir / "libpemba.so";
    if (fs::exists(beside, ec)) {
        return beside;
    }
    // A program in /usr/bin, for example, falls back to /usr/lib/orvane/libpemba.so.
    return program_dir.parent_path() / "lib" / "orvane" / "libpemba.so";
}

fs::path DefaultComponentLibrary() {
    return DefaultComponentLibrary(RunningProgramDir());
}

std::string RunComponentRegistration(const fs::path& library, const char* function) {
    // RTLD_NOW makes missing symbols fail here, at load time, rather than on first call.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return "cannot load " + library.string() + ": " + ::dlerror();
    }
    const auto entry = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle, function));
    if (entry == nullptr) {
        ::dlclose(handle);
        return library.string() + " has no " + function;
    }
    const HRESULT hr = entry();
    ::dlclose(handle);
    if (FAILED(hr)) {
        return std::string(function) + " failed (" + HexResult(hr) + ")";
    }
    return {};
}

std::string EnsureComponentRegistered(const platform::RegistryStore& classes_root,
                                      const fs::path& library) {
    const ComLibraries libraries(classes_root);
    std::error_code ec;
    // Only a registered path naming an existing regular file counts. A missing entry or a stale
    // path leads to registration.
    if (const auto registered = libraries.InprocServerPath(CLSID_CWebObj);
        registered && fs::is_regular_file(*registered, ec)) {
        return {};
    }
    return RunComponentRegistration(library, "DllRegisterServer");
}

std::string CallThroughComponent(const std::string& number) {
    ComLibraries libraries(platform::RegistryStore::forUser(platform::Hive::ClassesRoot));
    ComPtr<ICWebObj> object;
    HRESULT hr = CreateObject(libraries, &object);
    if (hr == REGDB_E_CLASSNOTREG || hr == CO_E_DLLNOTFOUND) {
        // First use, or the registered library is gone: register the one of this program.
        if (RunComponentRegistration(DefaultComponentLibrary(), "DllRegisterServer").empty()) {
            // If registration fails, hr keeps the first error, and that error is what gets
            // reported.
            hr = CreateObject(libraries, &object);
        }
    }
    if (FAILED(hr)) {
        return "cannot create the click-to-call object (" + HexResult(hr) + ")";
    }
    const Bstr text = Bstr::fromUtf8(number);
    if (FAILED(object->Call(text.get()))) {
        return "the number is too long";
    }
    return {};
}

}  // namespace orvane::pemba
