// The exports of libpemba.so: the class factory of CWebObj, the unload check and the
// registration functions.
#include <dlfcn.h>

#include <filesystem>

#include "media/wave/wave_device.h"
#include "pemba/registration.h"
#include "pemba/web_obj.h"
#include "platform/com/single_interface_object.h"
#include "platform/registry_store.h"

namespace orvane::pemba {
namespace {

using namespace platform::com;

// Counts every live object and server lock of this library.
ModuleLock& moduleLock() {
    // A function-local static built on first use, so the factory, the objects and the export
    // functions all share one counter.
    static ModuleLock lock;
    return lock;
}

class CWebObjFactory final : public SingleInterfaceObject<IClassFactory, IID_IClassFactory> {
  public:
    CWebObjFactory() : SingleInterfaceObject(moduleLock()) {}

    // After the null test the out pointer is cleared before anything else, so no failure path
    // leaves a stale value. Aggregation is refused.
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        // Each instance gets the default wave system and the shared module lock; Create resolves
        // iid and fills object.
        return CWebObj::Create(media::wave::makeDefaultWaveSystem(), moduleLock(), iid, object);
    }
    // Server locks go to the same counter as live objects, so DllCanUnloadNow reports busy while
    // any lock is held.
    HRESULT LockServer(bool lock) override {
        if (lock) {
            moduleLock().lock();
        } else {
            moduleLock().unlock();
        }
        return S_OK;
    }
};

// The full path of this library, as the loader found it.
std::filesystem::path modulePath() {
    Dl_info info{};
    // dladdr on a function of this library reports the file it was loaded from. That name may be
    // relative, so it is made canonical, or kept unchanged when that fails.
    if (::dladdr(reinterpret_cast<const void*>(&moduleLock), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    std::error_code ec;
    auto path = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::filesystem::path(info.dli_fname) : path;
}

}  // namespace
}  // namespace orvane::pemba

using namespace orvane::platform::com;

extern "C" {

HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** object) {
    if (clsid == nullptr || iid == nullptr || object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // Only the CWebObj class is served. Each request gets a new factory, handed over through
    // Publish.
    if (*clsid != orvane::pemba::CLSID_CWebObj) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return orvane::pemba::CWebObjFactory::Publish(std::make_unique<orvane::pemba::CWebObjFactory>(),
                                                  *iid, object);
}

HRESULT DllCanUnloadNow() {
    return orvane::pemba::moduleLock().canUnloadNow();
}

HRESULT DllRegisterServer() {
    const auto path = orvane::pemba::modulePath();
    if (path.empty()) {
        // Without its own path the library cannot fill %MODULE%, so nothing is registered.
        return SELFREG_E_CLASS;
    }
    auto registry = orvane::platform::RegistryStore::forUser(orvane::platform::Hive::ClassesRoot);
    // The script goes into the current user's classes root, with %MODULE% set to this library's
    // path.
    return ApplyRegistryScript(registry, orvane::pemba::PembaRegistryScript(),
                               {{"MODULE", path.string()}})
               ? S_OK
               : SELFREG_E_CLASS;
}

HRESULT DllUnregisterServer() {
    auto registry = orvane::platform::RegistryStore::forUser(orvane::platform::Hive::ClassesRoot);
    return RemoveRegistryScript(registry, orvane::pemba::PembaRegistryScript()) ? S_OK
                                                                                : SELFREG_E_CLASS;
}

}  // extern "C"
