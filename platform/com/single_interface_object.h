#pragma once
// The IUnknown part of a small object that offers one interface: reference counting, deletion
// on the last Release, and the module lock held for the object's lifetime.

#include <memory>

#include "platform/com/module_lock.h"

namespace orvane::platform::com {

template <typename Interface, const IID& kInterfaceId>
class SingleInterfaceObject : public Interface {
  public:
    explicit SingleInterfaceObject(ModuleLock& module) : lock_(module) {}

    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == kInterfaceId) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return refs_.add(); }
    ULONG Release() override {
        const ULONG left = refs_.release();
        if (left == 0) {
            std::unique_ptr<SingleInterfaceObject> self(this);
        }
        return left;
    }
    virtual ~SingleInterfaceObject() = default;

    // Hands out the interface of a new object with one reference, or deletes it on failure.
    static HRESULT Publish(std::unique_ptr<SingleInterfaceObject> created, const IID& iid,
                           void** object) {
        SingleInterfaceObject* raw = created.release();
        raw->AddRef();
        const HRESULT hr = raw->QueryInterface(iid, object);
        raw->Release();
        return hr;
    }

  private:
    ModuleLockHolder lock_;
    RefCount refs_;
};

}  // namespace orvane::platform::com
