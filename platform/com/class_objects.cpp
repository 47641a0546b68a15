/*
 * Resolves a class id to a component library and asks it for objects. InprocServerPath reads the
 * class's InprocServer32 default value, load opens each library once and caches its handle by
 * path, and GetClassObject calls the library's DllGetClassObject. CreateInstance goes through the
 * class factory obtained that way. FreeUnusedLibraries closes cached libraries whose
 * DllCanUnloadNow answers S_OK.
 */
#include "platform/com/class_objects.h"

#include <dlfcn.h>

#include "platform/text_encoding.h"

namespace orvane::platform::com {

ComLibraries::ComLibraries(RegistryStore classes_root) : classes_root_(std::move(classes_root)) {}

ComLibraries::~ComLibraries() {
    // A library with live objects stays loaded: unloading it would pull their code away.
    FreeUnusedLibraries();
}

std::optional<std::filesystem::path> ComLibraries::InprocServerPath(const CLSID& clsid) const {
    const auto value =
        classes_root_.queryValue("CLSID\\" + FormatGuid(clsid) + "\\InprocServer32", "");
    // Only string values count. The stored UTF-16LE bytes become UTF-8, and an empty path is
    // treated as unregistered.
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) {
        return std::nullopt;
    }
    const std::string path = utf16ToUtf8(fromUtf16LeBytes(value->data));
    if (path.empty()) {
        return std::nullopt;
    }
    return std::filesystem::path(path);
}

void* ComLibraries::load(const std::filesystem::path& library, HRESULT* error) {
    // Repeated lookups of the same path reuse the cached handle instead of opening it again.
    const auto known = libraries_.find(library.string());
    if (known != libraries_.end()) {
        return known->second;
    }
    // RTLD_NOW resolves every symbol at load, so a library with unresolved dependencies fails here
    // as CO_E_DLLNOTFOUND; RTLD_LOCAL keeps its symbols from later libraries.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        *error = CO_E_DLLNOTFOUND;
        return nullptr;
    }
    libraries_.emplace(library.string(), handle);
    return handle;
}

HRESULT ComLibraries::GetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    const auto library = InprocServerPath(clsid);
    if (!library) {
        return REGDB_E_CLASSNOTREG;
    }
    HRESULT error = S_OK;
    void* handle = load(*library, &error);
    if (handle == nullptr) {
        return error;
    }
    const auto get_class_object =
        reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
    if (get_class_object == nullptr) {
        // The library stays cached even when the export is missing.
        return CO_E_ERRORINDLL;
    }
    return get_class_object(&clsid, &iid, object);
}

HRESULT ComLibraries::CreateInstance(const CLSID& clsid, const IID& iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    ComPtr<IClassFactory> factory;
    const HRESULT hr = GetClassObject(clsid, IID_IClassFactory, factory.put());
    if (FAILED(hr)) {
        return hr;
    }
    // A null outer object asks for a plain, non-aggregated instance. The factory reference is
    // released when the ComPtr goes.
    return factory->CreateInstance(nullptr, iid, object);
}

void ComLibraries::FreeUnusedLibraries() {
    for (auto it = libraries_.begin(); it != libraries_.end();) {
        const auto can_unload =
            reinterpret_cast<DllCanUnloadNowFn>(::dlsym(it->second, "DllCanUnloadNow"));
        // A library without the export is never unloaded.
        if (can_unload != nullptr && can_unload() == S_OK) {
            ::dlclose(it->second);
            // erase returns the next element, so the walk continues without using an invalid
            // iterator.
            it = libraries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace orvane::platform::com
