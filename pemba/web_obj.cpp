/*
 * Implements the click-to-call object: reference counting and interface lookup, script-facing
 * methods that dial, list mixer devices and play WAV files through the owned wave system and
 * player, an empty connection-point container and the object-safety options. Members are built in
 * declaration order and destroyed in reverse, so waves_ exists before player_ binds to it and
 * outlives player_'s Stop.
 */
#include "pemba/web_obj.h"

#include <algorithm>

#include "pemba/click_to_call.h"

namespace orvane::pemba {

using namespace platform::com;

namespace {

// The only options this object accepts; SetInterfaceSafetyOptions refuses a mask with any other
// bit.
constexpr DWORD kSafetyOptions =
    INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
// Device names are compared as at most this many bytes, as they fit the name buffer.
constexpr size_t kMaxDeviceNameBytes = 199;

}  // namespace

// waves_ must be moved in before player_ takes *waves_, which the declaration order in the class
// guarantees.
CWebObj::CWebObj(std::unique_ptr<media::wave::WaveSystem> waves, ModuleLock& module)
    : module_(module), lock_(module), waves_(std::move(waves)), player_(*waves_) {}

CWebObj::~CWebObj() = default;

HRESULT CWebObj::Create(std::unique_ptr<media::wave::WaveSystem> waves, ModuleLock& module,
                        const IID& iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!waves) {
        return E_INVALIDARG;
    }
    auto* created = new CWebObj(std::move(waves), module);
    // The temporary reference keeps the object alive during QueryInterface: on success the count
    // goes 1, 2, then back to 1, owned by the caller; on refusal it goes 1 to 0.
    created->AddRef();
    const HRESULT hr = created->QueryInterface(iid, object);
    created->Release();  // deletes the object when the interface was refused
    return hr;
}

HRESULT CWebObj::QueryInterface(const IID& iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // IDispatch and IUnknown both map to the ICWebObj base, so these queries all yield the same
    // pointer.
    if (iid == IID_ICWebObj || iid == IID_IDispatch || iid == IID_IUnknown) {
        *object = static_cast<ICWebObj*>(this);
    } else if (iid == IID_IConnectionPointContainer) {
        *object = static_cast<IConnectionPointContainer*>(this);
    } else if (iid == IID_IObjectSafety) {
        *object = static_cast<IObjectSafety*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Each successful lookup adds one reference that the caller must release.
    AddRef();
    return S_OK;
}

ULONG CWebObj::AddRef() {
    return refs_.add();
}

ULONG CWebObj::Release() {
    // The count is read before any delete, so no member is touched after the object is gone.
    const ULONG left = refs_.release();
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT CWebObj::Call(BSTR strPhoneNumber) {
    // The number is a zero-terminated text: anything after an embedded zero is not part of it.
    std::string number = BstrToUtf8(strPhoneNumber);
    // find returns npos when there is no zero, so min keeps the whole string; "555\0abc" becomes
    // "555".
    number.resize(std::min(number.size(), number.find('\0')));
    // An over-long number is refused instead of being truncated, and nothing is sent.
    if (number.size() > kMaxCallNumberBytes) {
        return E_INVALIDARG;
    }
    SendCallDatagram(number);
    return S_OK;
}

HRESULT CWebObj::GetDeviceCount(int32_t* pVal) {
    if (pVal == nullptr) {
        return E_POINTER;
    }
    *pVal = int32_t(waves_->mixerNames().size());
    return S_OK;
}

HRESULT CWebObj::GetDeviceName(int32_t Val, BSTR* pVal) {
    if (pVal == nullptr) {
        return E_POINTER;
    }
    // An index outside 0 to count-1 writes nothing to *pVal and still returns S_OK. Invoke passes
    // in a null name, so its result then stays empty.
    const auto names = waves_->mixerNames();
    if (Val >= 0 && size_t(Val) < names.size()) {
        *pVal = Utf8ToBstr(names[size_t(Val)]);
    }
    return S_OK;
}

HRESULT CWebObj::GetDeviceIndex(BSTR* pDevice, int32_t* pVal) {
    if (pVal == nullptr) {
        return E_POINTER;
    }
    *pVal = -1;
    // A null pointer means an empty name. A longer request is cut to 199 bytes before comparison.
    std::string wanted = pDevice != nullptr ? BstrToUtf8(*pDevice) : std::string();
    wanted.resize(std::min(wanted.size(), kMaxDeviceNameBytes));
    // The index stays -1 unless there is at least one output and one input device.
    if (waves_->outputCount() < 1 || waves_->inputCount() < 1) {
        return S_OK;
    }
    const auto names = waves_->mixerNames();
    // The first exact match wins, so duplicate names give the lower index.
    const auto found = std::find(names.begin(), names.end(), wanted);
    if (found != names.end()) {
        *pVal = int32_t(found - names.begin());
    }
    return S_OK;
}

HRESULT CWebObj::PlayWavFile(BSTR sFileName, uint32_t iDevID) {
    // Play's result passes through unchanged, so an over-long format chunk reaches the caller as
    // E_INVALIDARG.
    return player_.Play(BstrToUtf8(sFileName), iDevID, false);
}

HRESULT CWebObj::StopPlay() {
    player_.Stop();
    return S_OK;
}

HRESULT CWebObj::PlayWavFileLoop(BSTR sFileName, uint32_t iDevID) {
    return player_.Play(BstrToUtf8(sFileName), iDevID, true);
}

HRESULT CWebObj::StopPlayLoop() {
    // The reset ends the loop as well.
    player_.Stop();
    return S_OK;
}

HRESULT CWebObj::EnumConnectionPoints(IEnumConnectionPoints** points) {
    return CreateEmptyConnectionPointEnumerator(module_, points);
}

HRESULT CWebObj::FindConnectionPoint(const IID&, IConnectionPoint** point) {
    if (point == nullptr) {
        return E_POINTER;
    }
    *point = nullptr;
    // Every IID fails, and *point is left null.
    return CONNECT_E_NOCONNECTION;
}

HRESULT CWebObj::GetInterfaceSafetyOptions(const IID& iid, DWORD* supported, DWORD* enabled) {
    if (supported == nullptr || enabled == nullptr) {
        return E_POINTER;
    }
    ComPtr<IUnknown> probe;
    // The probe's reference is released by ComPtr. Options exist only for interfaces this object
    // hands out.
    if (FAILED(QueryInterface(iid, probe.put()))) {
        *supported = 0;
        *enabled = 0;
        return E_NOINTERFACE;
    }
    *supported = kSafetyOptions;
    *enabled = safety_options_;
    return S_OK;
}

HRESULT CWebObj::SetInterfaceSafetyOptions(const IID& iid, DWORD mask, DWORD enabled) {
    ComPtr<IUnknown> probe;
    if (FAILED(QueryInterface(iid, probe.put()))) {
        return E_NOINTERFACE;
    }
    // Any bit outside the two supported ones fails before anything changes.
    if ((mask & ~kSafetyOptions) != 0) {
        return E_FAIL;
    }
    // Bits in mask take their value from enabled, and all others keep theirs; with options A|B,
    // mask A and enabled 0, the result is B.
    safety_options_ = (safety_options_ & ~mask) | (enabled & mask);
    return S_OK;
}

}  // namespace orvane::pemba
