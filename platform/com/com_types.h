#pragma once
// The COM-style object model: GUIDs, HRESULT codes and the IUnknown and IClassFactory
// interfaces. An object hands out interface pointers through QueryInterface and lives until its
// last reference is released; a component library makes its objects through a class factory.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform::com {

using HRESULT = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;

constexpr HRESULT MakeError(uint32_t code) {
    return static_cast<HRESULT>(code);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeError(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeError(0x80004002);
inline constexpr HRESULT E_POINTER = MakeError(0x80004003);
inline constexpr HRESULT E_FAIL = MakeError(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = MakeError(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeError(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeError(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeError(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeError(0x80040154);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = MakeError(0x80040200);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeError(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeError(0x800401F9);
inline constexpr HRESULT SELFREG_E_CLASS = MakeError(0x80040201);

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

struct GUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    bool operator==(const GUID&) const = default;
};
using IID = GUID;
using CLSID = GUID;

// "{9C5A25E1-9815-4CFF-96DA-9D788A09FFF4}" (braces optional, any letter case).
std::optional<GUID> ParseGuid(std::string_view text);
// Upper-case registry form with braces.
std::string FormatGuid(const GUID& guid);

// A GUID written in its registry form at compile time.
consteval GUID MakeGuid(const char (&text)[39]) {
    auto hex = [&](int at, int digits) {
        uint32_t value = 0;
        for (int i = 0; i < digits; ++i) {
            const char c = text[at + i];
            const uint32_t nibble = c >= '0' && c <= '9'   ? uint32_t(c - '0')
                                    : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
                                    : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                                                           : throw "bad GUID digit";
            value = value * 16 + nibble;
        }
        return value;
    };
    GUID guid;
    guid.data1 = hex(1, 8);
    guid.data2 = uint16_t(hex(10, 4));
    guid.data3 = uint16_t(hex(15, 4));
    guid.data4[0] = uint8_t(hex(20, 2));
    guid.data4[1] = uint8_t(hex(22, 2));
    for (int i = 0; i < 6; ++i) {
        guid.data4[2 + i] = uint8_t(hex(25 + 2 * i, 2));
    }
    return guid;
}

inline constexpr IID IID_IUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory = MakeGuid("{00000001-0000-0000-C000-000000000046}");

class IUnknown {
  public:
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

  protected:
    ~IUnknown() = default;  // objects delete themselves on their last Release
};

class IClassFactory : public IUnknown {
  public:
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

  protected:
    ~IClassFactory() = default;
};

// The exports every component library provides, looked up by these names.
using DllGetClassObjectFn = HRESULT (*)(const CLSID* clsid, const IID* iid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();

// Owns one reference; releases it when it goes.
template <typename T>
class ComPtr final {
  public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            p_ = other.p_;
            other.p_ = nullptr;
        }
        return *this;
    }

    void reset() {
        if (p_ != nullptr) {
            p_->Release();
            p_ = nullptr;
        }
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For functions that hand out a new reference through a void**.
    void** put() {
        reset();
        return reinterpret_cast<void**>(&p_);
    }

  private:
    T* p_ = nullptr;
};

}  // namespace orvane::platform::com
