#pragma once
// Creating objects by class id: the class's InprocServer32 entry in HKEY_CLASSES_ROOT names the
// library, which is loaded and asked for its class factory. Libraries stay loaded while any of
// their objects live; FreeUnusedLibraries and the destructor unload those that allow it.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/com/com_types.h"
#include "platform/registry_store.h"

namespace orvane::platform::com {

class ComLibraries final {
  public:
    // classes_root: the HKEY_CLASSES_ROOT hive to look classes up in.
    explicit ComLibraries(RegistryStore classes_root);
    ~ComLibraries();
    ComLibraries(const ComLibraries&) = delete;
    ComLibraries& operator=(const ComLibraries&) = delete;

    // REGDB_E_CLASSNOTREG when the class is not registered, CO_E_DLLNOTFOUND when its library
    // cannot be loaded, CO_E_ERRORINDLL when it lacks the exports, or the factory's own result.
    HRESULT CreateInstance(const CLSID& clsid, const IID& iid, void** object);
    HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** object);
    // Unloads every loaded library whose DllCanUnloadNow answers S_OK.
    void FreeUnusedLibraries();
    // The library registered for the class.
    std::optional<std::filesystem::path> InprocServerPath(const CLSID& clsid) const;
    size_t loadedCount() const { return libraries_.size(); }

  private:
    void* load(const std::filesystem::path& library, HRESULT* error);

    RegistryStore classes_root_;
    std::map<std::string, void*> libraries_;  // path -> dlopen handle; the owner's thread only
};

}  // namespace orvane::platform::com
