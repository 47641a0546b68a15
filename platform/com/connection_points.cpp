#include "platform/com/connection_points.h"

#include <memory>

namespace orvane::platform::com {
namespace {

class EmptyConnectionPointEnumerator final : public IEnumConnectionPoints {
  public:
    explicit EmptyConnectionPointEnumerator(ModuleLock& module) : module_(module), lock_(module) {}

    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IEnumConnectionPoints) {
            *object = static_cast<IEnumConnectionPoints*>(this);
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
            std::unique_ptr<EmptyConnectionPointEnumerator> self(this);
        }
        return left;
    }

    HRESULT Next(ULONG, IConnectionPoint**, ULONG* fetched) override {
        if (fetched != nullptr) {
            *fetched = 0;
        }
        return S_FALSE;
    }
    HRESULT Skip(ULONG count) override { return count == 0 ? S_OK : S_FALSE; }
    HRESULT Reset() override { return S_OK; }
    HRESULT Clone(IEnumConnectionPoints** copy) override {
        return CreateEmptyConnectionPointEnumerator(module_, copy);
    }

  private:
    ModuleLock& module_;
    ModuleLockHolder lock_;
    RefCount refs_;
};

}  // namespace

HRESULT CreateEmptyConnectionPointEnumerator(ModuleLock& module, IEnumConnectionPoints** points) {
    if (points == nullptr) {
        return E_POINTER;
    }
    auto enumerator = std::make_unique<EmptyConnectionPointEnumerator>(module);
    return enumerator.release()->QueryInterface(IID_IEnumConnectionPoints,
                                                reinterpret_cast<void**>(points));
}

}  // namespace orvane::platform::com
