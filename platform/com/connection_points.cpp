/*
 * Supplies an IEnumConnectionPoints that never yields an element. It is built on
 * SingleInterfaceObject, so it counts references, deletes itself on the last Release and holds the
 * module lock while alive. The create function checks the out pointer before publishing a fresh
 * instance, and Clone goes back through that same function.
 */
#include "platform/com/connection_points.h"

#include <memory>

#include "platform/com/single_interface_object.h"

namespace orvane::platform::com {
namespace {

class EmptyConnectionPointEnumerator final
    : public SingleInterfaceObject<IEnumConnectionPoints, IID_IEnumConnectionPoints> {
  public:
    explicit EmptyConnectionPointEnumerator(ModuleLock& module)
        : SingleInterfaceObject(module), module_(module) {}

    // Whatever count is asked, it reports zero fetched and returns S_FALSE without writing to the
    // output array.
    HRESULT Next(ULONG, IConnectionPoint**, ULONG* fetched) override {
        if (fetched != nullptr) {
            *fetched = 0;
        }
        return S_FALSE;
    }
    // Skipping nothing succeeds, while skipping any element past an empty sequence reports
    // S_FALSE.
    HRESULT Skip(ULONG count) override { return count == 0 ? S_OK : S_FALSE; }
    HRESULT Reset() override { return S_OK; }
    HRESULT Clone(IEnumConnectionPoints** copy) override {
        return CreateEmptyConnectionPointEnumerator(module_, copy);
    }

  private:
    ModuleLock& module_;
};

}  // namespace

HRESULT CreateEmptyConnectionPointEnumerator(ModuleLock& module, IEnumConnectionPoints** points) {
    if (points == nullptr) {
        return E_POINTER;
    }
    return EmptyConnectionPointEnumerator::Publish(
        std::make_unique<EmptyConnectionPointEnumerator>(module), IID_IEnumConnectionPoints,
        reinterpret_cast<void**>(points));
}

}  // namespace orvane::platform::com
