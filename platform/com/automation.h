#pragma once
// Automation types: length-prefixed UTF-16 strings (BSTR), VARIANT arguments and the IDispatch
// interface through which scripts call methods by name.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/com_types.h"

namespace orvane::platform::com {

// A string allocated by SysAllocString: UTF-16 code units preceded by their byte length and
// followed by a zero. A null BSTR is the empty string.
using BSTR = char16_t*;

BSTR SysAllocString(std::u16string_view text);
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);
std::u16string_view BstrView(BSTR text);
// UTF-8, the 8-bit code page of this system.
std::string BstrToUtf8(BSTR text);
BSTR Utf8ToBstr(std::string_view text);

// Owns one BSTR.
class Bstr final {
  public:
    Bstr() = default;
    explicit Bstr(std::u16string_view text) : text_(SysAllocString(text)) {}
    static Bstr fromUtf8(std::string_view text) { return Bstr(Utf8ToBstr(text)); }
    ~Bstr() { SysFreeString(text_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }

    BSTR get() const { return text_; }
    // Receives a BSTR handed out by a callee.
    BSTR* put() {
        SysFreeString(text_);
        text_ = nullptr;
        return &text_;
    }
    std::string utf8() const { return BstrToUtf8(text_); }

  private:
    explicit Bstr(BSTR owned) : text_(owned) {}
    BSTR text_ = nullptr;
};

using DISPID = int32_t;
inline constexpr DISPID DISPID_UNKNOWN = -1;
using LCID = uint32_t;

enum VarType : uint16_t {
    VT_EMPTY = 0,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_UI4 = 19,
    VT_INT = 22,
    VT_UINT = 23,
    VT_BYREF = 0x4000,
};

struct VARIANT {
    uint16_t vt = VT_EMPTY;
    union {
        int32_t lVal;
        uint32_t ulVal;
        BSTR bstrVal;
        BSTR* pbstrVal;
    };
    VARIANT() : lVal(0) {}
};
// Frees what the variant owns (a BSTR value) and empties it.
void VariantClear(VARIANT* value);

// Arguments in reverse order, as automation passes them.
struct DISPPARAMS {
    VARIANT* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    uint32_t cArgs = 0;
    uint32_t cNamedArgs = 0;
};
struct EXCEPINFO;

inline constexpr uint16_t DISPATCH_METHOD = 1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 2;

inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeError(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeError(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeError(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeError(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeError(0x80020006);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeError(0x8002000E);
inline constexpr HRESULT DISP_E_BADINDEX = MakeError(0x8002000B);
inline constexpr HRESULT DISP_E_NONAMEDARGS = MakeError(0x80020007);

inline constexpr IID IID_IDispatch = MakeGuid("{00020400-0000-0000-C000-000000000046}");
inline constexpr IID IID_NULL{};

class IDispatch : public IUnknown {
  public:
    virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(uint32_t index, LCID locale, void** type_info) = 0;
    virtual HRESULT GetIDsOfNames(const IID& iid, char16_t** names, uint32_t count, LCID locale,
                                  DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, const IID& iid, LCID locale, uint16_t flags,
                           DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                           uint32_t* bad_argument) = 0;

  protected:
    ~IDispatch() = default;
};

}  // namespace orvane::platform::com
