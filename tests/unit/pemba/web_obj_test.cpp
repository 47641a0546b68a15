// CWebObj on stand-in wave devices: the device list, WAV playback, the dispatch part and the
// object-safety options.
#include <gtest/gtest.h>

#include "pemba/web_obj.h"
#include "support/fake_wave_system.h"
#include "support/temp_dir.h"
#include "support/wave_bytes.h"

namespace orvane::pemba {
namespace {

using namespace platform::com;
using media::wave::WaveFormat;
using test::OutputEvent;

// Fixture that builds a CWebObj over a FakeWaveSystem and holds the module lock the object
// registers with, so tests can drive the COM interfaces and also inspect the recorded wave events.
class WebObjTest : public ::testing::Test {
  protected:
    // Makes the object; the stand-in devices stay reachable through waves_.
    ComPtr<ICWebObj> make(std::vector<test::FakeOutputDevice> outputs, size_t inputs = 1) {
        auto waves = std::make_unique<test::FakeWaveSystem>();
        waves->outputs = std::move(outputs);
        // Each object gets one input device named "Mic" unless told otherwise; GetDeviceIndex
        // answers -1 when there is no input device, so the default of one keeps the name lookup
        // working.
        waves->inputs.resize(inputs, test::FakeInputDevice{"Mic"});
        // waves_ borrows into the system whose ownership moves into Create on the next line, and
        // each call to make replaces it with the newest object's devices.
        waves_ = waves.get();
        ComPtr<ICWebObj> object;
        EXPECT_EQ(CWebObj::Create(std::move(waves), module_, IID_ICWebObj, object.put()), S_OK);
        return object;
    }
    int32_t indexOf(ICWebObj& object, const std::string& name) {
        Bstr text = Bstr::fromUtf8(name);
        BSTR raw = text.get();
        // 99 is neither a valid index here nor -1, so a call that returns S_OK without writing its
        // output shows up as a failed expectation.
        int32_t index = 99;
        EXPECT_EQ(object.GetDeviceIndex(&raw, &index), S_OK);
        return index;
    }
    std::filesystem::path wavFile(const std::string& name, size_t format_bytes,
                                  const std::string& samples) {
        test::WaveBytes wave;
        // The format is always 22050 Hz, 16-bit mono; format_bytes is the size given for the
        // format chunk, which the playback tests vary between 16, 18 and 20.
        wave.format(WaveFormat::pcm(22050, 16, 1), format_bytes);
        wave.data(samples);
        const auto path = dir_.path() / name;
        wave.write(path);
        return path;
    }

    ModuleLock module_;
    test::FakeWaveSystem* waves_ = nullptr;
    test::TempDir dir_;
};

TEST_F(WebObjTest, ListsTheMixerDevicesByName) {
    auto object = make({{"Speakers"}, {"USB Headset"}});
    int32_t count = 0;
    ASSERT_EQ(object->GetDeviceCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    Bstr name;
    ASSERT_EQ(object->GetDeviceName(1, name.put()), S_OK);
    EXPECT_EQ(name.utf8(), "USB Headset");
    // Two devices give indexes 0 and 1; asking for index 2 still returns S_OK but writes nothing,
    // so the caller's null BSTR stays null.
    BSTR untouched = nullptr;
    EXPECT_EQ(object->GetDeviceName(2, &untouched), S_OK);
    EXPECT_EQ(untouched, nullptr) << "a device that cannot be queried leaves the output alone";
}

TEST_F(WebObjTest, DeviceIndexMatchesTheExactName) {
    auto object = make({{"Speakers"}, {"USB Headset"}, {"USB Headset"}});
    // Lookup is exact and case-sensitive: a lowercase name, a trailing space and the empty string
    // give -1, and of the two "USB Headset" entries the first, index 1, is reported.
    const std::pair<const char*, int32_t> cases[] = {
        {"USB Headset", 1}, {"usb headset", -1}, {"USB Headset ", -1}, {"", -1}, {"Speakers", 0}};
    for (const auto& [name, index] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(indexOf(*object, name), index);
    }
}

TEST_F(WebObjTest, DeviceIndexNeedsOutputAndInputDevices) {
    // With no input devices the answer is -1 even for a name that matches an output device, and a
    // null name pointer yields -1 with S_OK rather than an error.
    EXPECT_EQ(indexOf(*make({}, 0), ""), -1);
    EXPECT_EQ(indexOf(*make({{"Speakers"}}, 0), "Speakers"), -1) << "no input device";
    int32_t index = 0;
    EXPECT_EQ(make({{"Speakers"}})->GetDeviceIndex(nullptr, &index), S_OK);
    EXPECT_EQ(index, -1);
}

TEST_F(WebObjTest, PlaysTheFileInItsOwnFormatOnceOrLooped) {
    auto object = make({{"Speakers"}, {"Headset"}});
    const Bstr file = Bstr::fromUtf8(wavFile("tone.wav", 18, "abcd").string());
    // The second argument picks the output device, so device 1 is opened in the file's own format
    // and the data chunk is written as one block.
    ASSERT_EQ(object->PlayWavFile(file.get(), 1), S_OK);
    ASSERT_EQ(object->PlayWavFileLoop(file.get(), 0), S_OK);
    const auto opens = waves_->eventsOf(OutputEvent::Open);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].device, 1);
    EXPECT_EQ(opens[0].format, WaveFormat::pcm(22050, 16, 1));
    const auto writes = waves_->eventsOf(OutputEvent::Write);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].block, (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
    EXPECT_FALSE(writes[0].loop);
    EXPECT_TRUE(writes[1].loop);
    // The first output was stopped and freed before the second began.
    EXPECT_EQ(waves_->eventsOf(OutputEvent::Close).size(), 1u);

    ASSERT_EQ(object->StopPlayLoop(), S_OK);
    // Two resets: one when the looped play replaced the single play, one from StopPlayLoop, whose
    // close brings the total to two.
    EXPECT_EQ(waves_->eventsOf(OutputEvent::Reset).size(), 2u);
    EXPECT_EQ(waves_->eventsOf(OutputEvent::Close).size(), 2u);
    EXPECT_EQ(object->StopPlay(), S_OK) << "stopping when nothing plays";
}

TEST_F(WebObjTest, FilesThatCannotPlayAreSilentExceptALongFormatChunk) {
    auto object = make({{"Speakers"}});
    const Bstr empty = Bstr::fromUtf8(wavFile("empty.wav", 18, "").string());
    const Bstr missing = Bstr::fromUtf8((dir_.path() / "missing.wav").string());
    const Bstr long_format = Bstr::fromUtf8(wavFile("long.wav", 20, "abcd").string());
    const Bstr plain_format = Bstr::fromUtf8(wavFile("plain.wav", 16, "abcd").string());
    EXPECT_EQ(object->PlayWavFile(empty.get(), 0), S_OK);
    EXPECT_EQ(object->PlayWavFile(missing.get(), 0), S_OK);
    // Empty data, a missing file and device 7 out of a single device all return S_OK and leave the
    // fake untouched, with no open attempted.
    EXPECT_EQ(object->PlayWavFile(plain_format.get(), 7), S_OK) << "no such device";
    EXPECT_TRUE(waves_->events.empty());
    // Only the 20-byte format chunk is refused with E_INVALIDARG, and it too is refused before any
    // device is opened.
    EXPECT_EQ(object->PlayWavFileLoop(long_format.get(), 0), E_INVALIDARG);
    EXPECT_TRUE(waves_->events.empty());
    // The 16-byte chunk plays, so 18 is not the only size accepted.
    EXPECT_EQ(object->PlayWavFile(plain_format.get(), 0), S_OK);
    EXPECT_EQ(waves_->eventsOf(OutputEvent::Write).size(), 1u);
}

TEST_F(WebObjTest, DispatchFindsMethodsByNameAndInvokesThemById) {
    auto object = make({{"Speakers"}, {"Headset"}});
    // Ids run 1 to 8 in this order, and the lowercase and uppercase entries show that names match
    // regardless of letter case.
    const std::pair<std::u16string, DISPID> names[] = {
        {u"Call", 1},
        {u"GetDeviceCount", 2},
        {u"GetDeviceName", 3},
        {u"getdeviceindex", 4},
        {u"PlayWavFile", 5},
        {u"StopPlay", 6},
        {u"PlayWavFileLoop", 7},
        {u"STOPPLAYLOOP", 8},
    };
    for (const auto& [name, id] : names) {
        std::u16string text = name;
        char16_t* list[] = {text.data()};
        DISPID found = 0;
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, list, 1, 0, &found), S_OK);
        EXPECT_EQ(found, id);
    }
    std::u16string unknown = u"Dial";
    char16_t* list[] = {unknown.data()};
    DISPID found = 0;
    // An unknown name fails with DISP_E_UNKNOWNNAME and still writes DISPID_UNKNOWN into the id
    // slot.
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, list, 1, 0, &found), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(found, DISPID_UNKNOWN);

    VARIANT result;
    EXPECT_EQ(object->Invoke(DISPID_GetDeviceCount, IID_NULL, 0, DISPATCH_METHOD, nullptr, &result,
                             nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 2);

    VARIANT argument;
    argument.vt = VT_I4;
    argument.lVal = 1;
    // DISPPARAMS holds the argument array, the named-argument ids, the argument count and the
    // named count: here one positional argument and no named ones.
    DISPPARAMS params{&argument, nullptr, 1, 0};
    ASSERT_EQ(object->Invoke(DISPID_GetDeviceName, IID_NULL, 0, DISPATCH_METHOD, &params, &result,
                             nullptr, nullptr),
              S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(BstrToUtf8(result.bstrVal), "Headset");
    VariantClear(&result);
    // Index 5 is past both devices: the call succeeds but the result stays VT_EMPTY, matching the
    // direct call that leaves its output alone.
    argument.lVal = 5;
    ASSERT_EQ(object->Invoke(DISPID_GetDeviceName, IID_NULL, 0, DISPATCH_METHOD, &params, &result,
                             nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_EMPTY) << "no such device";

    // GetDeviceIndex takes its name by reference.
    Bstr name = Bstr::fromUtf8("Headset");
    BSTR raw = name.get();
    // The by-reference flag makes Invoke read the name through pbstrVal, the pointer to the
    // caller's BSTR.
    argument.vt = VT_BSTR | VT_BYREF;
    argument.pbstrVal = &raw;
    ASSERT_EQ(object->Invoke(DISPID_GetDeviceIndex, IID_NULL, 0, DISPATCH_METHOD, &params, &result,
                             nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.lVal, 1);

    // Arguments arrive last first: the file name is the second variant.
    const Bstr file = Bstr::fromUtf8(wavFile("d.wav", 18, "wxyz").string());
    VARIANT play[2];
    // The device index, 1, travels as VT_UI4 in slot 0; the open on device 1 checked below shows
    // it was read from there.
    play[0].vt = VT_UI4;
    play[0].ulVal = 1;
    play[1].vt = VT_BSTR;
    play[1].bstrVal = file.get();
    DISPPARAMS play_params{play, nullptr, 2, 0};
    EXPECT_EQ(object->Invoke(DISPID_PlayWavFileLoop, IID_NULL, 0, DISPATCH_METHOD, &play_params,
                             nullptr, nullptr, nullptr),
              S_OK);
    const auto opens = waves_->eventsOf(OutputEvent::Open);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].device, 1);
    EXPECT_TRUE(waves_->eventsOf(OutputEvent::Write)[0].loop);
}

TEST_F(WebObjTest, DispatchRefusesWrongCalls) {
    auto object = make({{"Speakers"}});
    VARIANT argument;
    argument.vt = VT_I4;
    DISPPARAMS one{&argument, nullptr, 1, 0};
    // Starts at 99 so the write of 0, the position of the offending argument, is visible.
    uint32_t bad = 99;
    // Call is given a VT_I4 it does not accept, so Invoke stops with a type mismatch.
    EXPECT_EQ(
        object->Invoke(DISPID_Call, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, &bad),
        DISP_E_TYPEMISMATCH);
    EXPECT_EQ(bad, 0u);
    // StopPlay takes no arguments; passing one is refused by its count.
    EXPECT_EQ(object->Invoke(DISPID_StopPlay, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr,
                             nullptr),
              DISP_E_BADPARAMCOUNT);
    // 9 is one past the highest id in the name table.
    EXPECT_EQ(object->Invoke(9, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    // Any riid other than IID_NULL is refused, even a real interface id.
    EXPECT_EQ(object->Invoke(DISPID_StopPlay, IID_IDispatch, 0, DISPATCH_METHOD, nullptr, nullptr,
                             nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

TEST_F(WebObjTest, ObjectSafetyReportsBothOptionsAndKeepsThoseNotInTheMask) {
    auto object = make({{"Speakers"}});
    ComPtr<IObjectSafety> safety;
    ASSERT_EQ(object->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(safety.put())),
              S_OK);
    // Both outputs start at 9 so each must be overwritten.
    DWORD supported = 9;
    DWORD enabled = 9;
    ASSERT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    // Supported is 3, and enabled is 0, so a fresh object claims no option until one is set.
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 0u);

    // A library id is not an interface of the object: the query fails and still zeroes both
    // outputs, and setting options on it fails the same way.
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(LIBID_PEMBALib, &supported, &enabled),
              E_NOINTERFACE);
    EXPECT_EQ(supported, 0u);
    EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(LIBID_PEMBALib, 1, 1), E_NOINTERFACE);
    // 4 lies outside the supported 3, so the request fails with E_FAIL rather than E_NOINTERFACE.
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 4, 4), E_FAIL);

    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                INTERFACESAFE_FOR_UNTRUSTED_CALLER),
              S_OK);
    // Only bits in the mask change: the caller option set just before through IID_IDispatch stays
    // on and the data bit of 3 turns on, so IID_ICWebObj then reads 3, showing both ids share one
    // set of options.
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_ICWebObj, INTERFACESAFE_FOR_UNTRUSTED_DATA, 3),
              S_OK);
    ASSERT_EQ(safety->GetInterfaceSafetyOptions(IID_ICWebObj, &supported, &enabled), S_OK);
    EXPECT_EQ(enabled, 3u);
    // Masking only the caller option with enabled 0 clears just that bit and leaves the data
    // option on.
    EXPECT_EQ(
        safety->SetInterfaceSafetyOptions(IID_ICWebObj, INTERFACESAFE_FOR_UNTRUSTED_CALLER, 0),
        S_OK);
    ASSERT_EQ(safety->GetInterfaceSafetyOptions(IID_ICWebObj, &supported, &enabled), S_OK);
    EXPECT_EQ(enabled, INTERFACESAFE_FOR_UNTRUSTED_DATA);
}

TEST_F(WebObjTest, ObjectHoldsTheModuleUntilItsLastRelease) {
    auto object = make({});
    // A live object keeps the module from unloading.
    EXPECT_EQ(module_.canUnloadNow(), S_FALSE);
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(object->QueryInterface(IID_IConnectionPointContainer,
                                     reinterpret_cast<void**>(container.put())),
              S_OK);
    // Releasing the first pointer is not enough: the container pointer from QueryInterface still
    // holds the object, and the module stays locked until that last reference goes.
    object.reset();
    EXPECT_EQ(module_.canUnloadNow(), S_FALSE);
    container.reset();
    EXPECT_EQ(module_.canUnloadNow(), S_OK);
}

}  // namespace
}  // namespace orvane::pemba
