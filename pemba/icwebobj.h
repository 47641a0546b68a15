#pragma once
// The click-to-call component's interface and identities: what a client needs to create a
// CWebObj by its class id and call it. The component itself lives in libpemba.so.

#include <cstdint>

#include "platform/com/automation.h"

namespace orvane::pemba {

using platform::com::BSTR;
using platform::com::HRESULT;

inline constexpr platform::com::CLSID CLSID_CWebObj =
    platform::com::MakeGuid("{9C5A25E1-9815-4CFF-96DA-9D788A09FFF4}");
inline constexpr platform::com::IID IID_ICWebObj =
    platform::com::MakeGuid("{94DEA70E-4ECF-4CAE-8844-6B36CAED1BC8}");
inline constexpr platform::com::IID DIID__ICWebObjEvents =
    platform::com::MakeGuid("{FB6B054A-9440-41D3-BAA6-637CCA4933BA}");
inline constexpr platform::com::GUID LIBID_PEMBALib =
    platform::com::MakeGuid("{5D1BAF00-F374-4C8E-A5B2-7FEC749C8ED4}");

// Dispatch identifiers of the methods.
enum CWebObjDispId : platform::com::DISPID {
    DISPID_Call = 1,
    DISPID_GetDeviceCount = 2,
    DISPID_GetDeviceName = 3,
    DISPID_GetDeviceIndex = 4,
    DISPID_PlayWavFile = 5,
    DISPID_StopPlay = 6,
    DISPID_PlayWavFileLoop = 7,
    DISPID_StopPlayLoop = 8,
};

// Dual interface: callable directly or by name through IDispatch.
class ICWebObj : public platform::com::IDispatch {
  public:
    // Makes the running softphone dial the number (one datagram to its control port).
    virtual HRESULT Call(BSTR strPhoneNumber) = 0;
    // Audio mixer devices of the machine.
    virtual HRESULT GetDeviceCount(int32_t* pVal) = 0;
    virtual HRESULT GetDeviceName(int32_t Val, BSTR* pVal) = 0;
    // The first mixer device whose name equals the given one exactly, else -1.
    virtual HRESULT GetDeviceIndex(BSTR* pDevice, int32_t* pVal) = 0;
    virtual HRESULT PlayWavFile(BSTR sFileName, uint32_t iDevID) = 0;
    virtual HRESULT StopPlay() = 0;
    virtual HRESULT PlayWavFileLoop(BSTR sFileName, uint32_t iDevID) = 0;
    virtual HRESULT StopPlayLoop() = 0;

  protected:
    ~ICWebObj() = default;
};

}  // namespace orvane::pemba
