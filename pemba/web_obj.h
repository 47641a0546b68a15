#pragma once
// CWebObj: the click-to-call object. A web page or the softphone creates it to make the running
// softphone dial, to list the audio mixer devices and to play WAV files. Apartment threaded:
// each object is called on the thread that created it. Failures are silent (S_OK) except for
// arguments the object refuses (E_INVALIDARG, E_POINTER).

#include <memory>

#include "media/wave/wave_device.h"
#include "pemba/icwebobj.h"
#include "pemba/wav_player.h"
#include "platform/com/connection_points.h"
#include "platform/com/module_lock.h"

namespace orvane::pemba {

using platform::com::DWORD;
using platform::com::IID;
using platform::com::ULONG;

class CWebObj final : public ICWebObj,
                      public platform::com::IConnectionPointContainer,
                      public platform::com::IObjectSafety {
  public:
    // Makes an object on the given wave devices and hands out `iid` with one reference.
    static HRESULT Create(std::unique_ptr<media::wave::WaveSystem> waves,
                          platform::com::ModuleLock& module, const IID& iid, void** object);

    // IUnknown
    HRESULT QueryInterface(const IID& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IDispatch: names and invocation come from the object's own method table.
    HRESULT GetTypeInfoCount(uint32_t* count) override;
    HRESULT GetTypeInfo(uint32_t index, platform::com::LCID locale, void** type_info) override;
    HRESULT GetIDsOfNames(const IID& iid, char16_t** names, uint32_t count,
                          platform::com::LCID locale, platform::com::DISPID* ids) override;
    HRESULT Invoke(platform::com::DISPID id, const IID& iid, platform::com::LCID locale,
                   uint16_t flags, platform::com::DISPPARAMS* params,
                   platform::com::VARIANT* result, platform::com::EXCEPINFO* exception,
                   uint32_t* bad_argument) override;

    // ICWebObj
    HRESULT Call(BSTR strPhoneNumber) override;
    HRESULT GetDeviceCount(int32_t* pVal) override;
    HRESULT GetDeviceName(int32_t Val, BSTR* pVal) override;
    HRESULT GetDeviceIndex(BSTR* pDevice, int32_t* pVal) override;
    HRESULT PlayWavFile(BSTR sFileName, uint32_t iDevID) override;
    HRESULT StopPlay() override;
    HRESULT PlayWavFileLoop(BSTR sFileName, uint32_t iDevID) override;
    HRESULT StopPlayLoop() override;

    // IConnectionPointContainer: no events are ever raised.
    HRESULT EnumConnectionPoints(platform::com::IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(const IID& iid, platform::com::IConnectionPoint** point) override;

    // IObjectSafety
    HRESULT GetInterfaceSafetyOptions(const IID& iid, DWORD* supported, DWORD* enabled) override;
    HRESULT SetInterfaceSafetyOptions(const IID& iid, DWORD mask, DWORD enabled) override;

  private:
    CWebObj(std::unique_ptr<media::wave::WaveSystem> waves, platform::com::ModuleLock& module);
    ~CWebObj();

    platform::com::ModuleLock& module_;
    platform::com::ModuleLockHolder lock_;
    platform::com::RefCount refs_;
    std::unique_ptr<media::wave::WaveSystem> waves_;
    WavPlayer player_;
    DWORD safety_options_ = 0;
};

}  // namespace orvane::pemba
