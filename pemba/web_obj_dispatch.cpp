// The IDispatch side of CWebObj: method names to dispatch identifiers, and calls by identifier
// with automation arguments (passed last to first) converted to the method's parameters.
#include <array>
#include <cctype>

#include "pemba/web_obj.h"

namespace orvane::pemba {

using namespace platform::com;

namespace {

// One row per script-callable method, giving its name, its dispatch id and the exact number of
// positional arguments Invoke requires.
struct MethodEntry {
    const char16_t* name;
    DISPID id;
    uint32_t arguments;
};

// GetIDsOfNames searches this table by name and Invoke by id; findMethod returns the first row
// whose id matches.
constexpr std::array<MethodEntry, 8> kMethods = {{
    {u"Call", DISPID_Call, 1},
    {u"GetDeviceCount", DISPID_GetDeviceCount, 0},
    {u"GetDeviceName", DISPID_GetDeviceName, 1},
    {u"GetDeviceIndex", DISPID_GetDeviceIndex, 1},
    {u"PlayWavFile", DISPID_PlayWavFile, 2},
    {u"StopPlay", DISPID_StopPlay, 0},
    {u"PlayWavFileLoop", DISPID_PlayWavFileLoop, 2},
    {u"StopPlayLoop", DISPID_StopPlayLoop, 0},
}};

// Only ASCII A to Z is folded; every other unit compares as it is.
char16_t lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// Automation names compare without regard to letter case.
bool sameName(const char16_t* a, const char16_t* b) {
    for (; *a != 0 && *b != 0; ++a, ++b) {
        if (lower(*a) != lower(*b)) {
            return false;
        }
    }
    // The strings are equal only if both ended together: "Play" against "PlayWavFile" stops at 0
    // versus 'W' and returns false.
    return *a == *b;
}

const MethodEntry* findMethod(DISPID id) {
    for (const auto& method : kMethods) {
        if (method.id == id) {
            return &method;
        }
    }
    return nullptr;
}

// Reads the automation arguments of one call; the first parameter is the last variant.
class Arguments final {
  public:
    Arguments(const DISPPARAMS& params, uint32_t* bad_argument)
        : params_(params), bad_argument_(bad_argument) {}

    bool integer(uint32_t position, int32_t* value) {
        const VARIANT& v = at(position);
        switch (v.vt) {
            case VT_I4:
            case VT_INT:
                *value = v.lVal;
                return true;
            // Unsigned values are reinterpreted, so 0xFFFFFFFF becomes -1. Invoke casts it back to
            // uint32_t for the play methods, and the wave-mapper value survives.
            case VT_UI4:
            case VT_UINT:
                *value = int32_t(v.ulVal);
                return true;
            default:
                return mismatch(position);
        }
    }

    // Hands back a pointer into the variant, or its by-reference target, not a copy; it is valid
    // only as long as params is. A null by-reference pointer counts as a mismatch.
    bool string(uint32_t position, BSTR** value) {
        VARIANT& v = at(position);
        if (v.vt == VT_BSTR) {
            *value = &v.bstrVal;
            return true;
        }
        if (v.vt == (VT_BSTR | VT_BYREF) && v.pbstrVal != nullptr) {
            *value = v.pbstrVal;
            return true;
        }
        return mismatch(position);
    }

  private:
    // Position 0 is the last variant: with cArgs 2, position 0 reads rgvarg[1] and position 1
    // reads rgvarg[0]. Invoke checks cArgs before any read.
    VARIANT& at(uint32_t position) { return params_.rgvarg[params_.cArgs - 1 - position]; }
    // Reports the index into rgvarg, the reverse of position, as automation expects.
    bool mismatch(uint32_t position) {
        if (bad_argument_ != nullptr) {
            *bad_argument_ = params_.cArgs - 1 - position;
        }
        return false;
    }

    const DISPPARAMS& params_;
    uint32_t* bad_argument_;
};

// Nothing is written when the caller asked for no result.
void setInteger(VARIANT* result, int32_t value) {
    if (result != nullptr) {
        result->vt = VT_I4;
        result->lVal = value;
    }
}

// A name that was not written leaves the result empty.
void setString(VARIANT* result, BSTR value) {
    // Ownership of the BSTR always moves on: into the variant, or freed when it cannot be handed
    // over (freeing null does nothing).
    if (result == nullptr || value == nullptr) {
        SysFreeString(value);
        return;
    }
    result->vt = VT_BSTR;
    result->bstrVal = value;
}

}  // namespace

HRESULT CWebObj::GetTypeInfoCount(uint32_t* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;  // no type library: callers go by name
    return S_OK;
}

// No type information is ever available, matching the count of 0.
HRESULT CWebObj::GetTypeInfo(uint32_t, LCID, void** type_info) {
    if (type_info != nullptr) {
        *type_info = nullptr;
    }
    return DISP_E_BADINDEX;
}

HRESULT CWebObj::GetIDsOfNames(const IID& iid, char16_t** names, uint32_t count, LCID,
                               DISPID* ids) {
    // Only IID_NULL is accepted for the interface argument.
    if (iid != IID_NULL) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    if (names == nullptr || ids == nullptr) {
        return E_POINTER;
    }
    if (count == 0) {
        return S_OK;
    }
    HRESULT hr = S_OK;
    // There is no break, so the last matching row wins. A null name never matches and stays
    // DISPID_UNKNOWN.
    ids[0] = DISPID_UNKNOWN;
    for (const auto& method : kMethods) {
        if (names[0] != nullptr && sameName(names[0], method.name)) {
            ids[0] = method.id;
        }
    }
    if (ids[0] == DISPID_UNKNOWN) {
        hr = DISP_E_UNKNOWNNAME;
    }
    // Parameters are passed by position only.
    for (uint32_t i = 1; i < count; ++i) {
        // Any parameter name makes the whole call DISP_E_UNKNOWNNAME, even when the method name
        // was found.
        ids[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT CWebObj::Invoke(DISPID id, const IID& iid, LCID, uint16_t flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO*, uint32_t* bad_argument) {
    if (iid != IID_NULL) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    const MethodEntry* method = findMethod(id);
    // Both a method call and a property get are accepted, so a script may read GetDeviceCount as a
    // property.
    if (method == nullptr || (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) == 0) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // A default DISPPARAMS has zero arguments, so a null params is valid only for the methods that
    // take none; the others fail the count check.
    DISPPARAMS none;
    if (params == nullptr) {
        params = &none;
    }
    if (params->cNamedArgs != 0) {
        return DISP_E_NONAMEDARGS;
    }
    // The count must be exact. A null rgvarg with arguments is rejected here, before Arguments
    // reads it.
    if (params->cArgs != method->arguments || (params->cArgs != 0 && params->rgvarg == nullptr)) {
        return DISP_E_BADPARAMCOUNT;
    }
    // Clearing first frees a BSTR left in the result and leaves it empty if the call writes
    // nothing.
    if (result != nullptr) {
        VariantClear(result);
    }
    Arguments args(*params, bad_argument);
    int32_t number = 0;
    BSTR* text = nullptr;
    switch (method->id) {
        case DISPID_Call:
            return args.string(0, &text) ? Call(*text) : DISP_E_TYPEMISMATCH;
        case DISPID_GetDeviceCount: {
            const HRESULT hr = GetDeviceCount(&number);
            setInteger(result, number);
            return hr;
        }
        case DISPID_GetDeviceName: {
            if (!args.integer(0, &number)) {
                return DISP_E_TYPEMISMATCH;
            }
            BSTR name = nullptr;
            const HRESULT hr = GetDeviceName(number, &name);
            setString(result, name);
            return hr;
        }
        case DISPID_GetDeviceIndex: {
            if (!args.string(0, &text)) {
                return DISP_E_TYPEMISMATCH;
            }
            // GetDeviceIndex takes a BSTR*, so the pointer into the argument is passed on
            // directly.
            const HRESULT hr = GetDeviceIndex(text, &number);
            setInteger(result, number);
            return hr;
        }
        case DISPID_PlayWavFile:
        case DISPID_PlayWavFileLoop:
            // Position 0 is the file name and position 1 the device; a mismatch reports the
            // failing one through bad_argument.
            if (!args.string(0, &text) || !args.integer(1, &number)) {
                return DISP_E_TYPEMISMATCH;
            }
            // The cast restores the unsigned device number, so a script's -1 arrives as
            // 0xFFFFFFFF.
            return method->id == DISPID_PlayWavFile ? PlayWavFile(*text, uint32_t(number))
                                                    : PlayWavFileLoop(*text, uint32_t(number));
        case DISPID_StopPlay:
            return StopPlay();
        case DISPID_StopPlayLoop:
            return StopPlayLoop();
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
}

}  // namespace orvane::pemba
