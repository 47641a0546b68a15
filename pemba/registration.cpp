/*
 * Describes the per-user registry entries of CWebObj, built once. Two ProgIDs point at its class
 * id. A class key holds those ProgIDs, the type library and an InprocServer32 entry whose %MODULE%
 * placeholder is filled with the library path when the script is applied.
 */
#include "pemba/registration.h"

#include "pemba/icwebobj.h"

namespace orvane::pemba {

using platform::com::FormatGuid;
using Key = platform::com::RegistryScriptKey;
using Removal = Key::Removal;

const platform::com::RegistryScript& PembaRegistryScript() {
    // Built by a lambda into a function-local static, so the tree is made on first use and shared
    // after that.
    static const platform::com::RegistryScript script = [] {
        const std::string clsid = FormatGuid(CLSID_CWebObj);
        const std::string class_name = "CWebObj Class";
        Key versioned{"Pemba.CWebObj.1", class_name, {}, Removal::Remove, {}};
        versioned.subkeys.push_back({"CLSID", clsid, {}, Removal::Remove, {}});

        Key independent{"Pemba.CWebObj", class_name, {}, Removal::Remove, {}};
        independent.subkeys.push_back({"CLSID", clsid, {}, Removal::Remove, {}});
        independent.subkeys.push_back({"CurVer", "Pemba.CWebObj.1", {}, Removal::Remove, {}});

        Key server{
            "InprocServer32", "%MODULE%", {{"ThreadingModel", "Apartment"}}, Removal::Remove, {}};
        Key class_key{clsid, class_name, {}, Removal::ForceRemove, {}};
        class_key.subkeys = {
            {"ProgID", "Pemba.CWebObj.1", {}, Removal::Remove, {}},
            {"VersionIndependentProgID", "Pemba.CWebObj", {}, Removal::Remove, {}},
            {"Programmable", std::nullopt, {}, Removal::ForceRemove, {}},
            server,
            {"TypeLib", FormatGuid(LIBID_PEMBALib), {}, Removal::Remove, {}},
        };
        // The CLSID root is marked NoRemove, while the class key below it is ForceRemove.
        Key classes{"CLSID", std::nullopt, {}, Removal::NoRemove, {class_key}};
        return platform::com::RegistryScript{versioned, independent, classes};
    }();
    return script;
}

}  // namespace orvane::pemba
