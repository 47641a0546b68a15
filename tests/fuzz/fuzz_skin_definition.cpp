// Skin definition files are written by skin authors: every section reader must cope with any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "skin/skin_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const orvane::skin::SkinDefinition def(std::string(reinterpret_cast<const char*>(data), size));
    def.Screen();
    def.Buttons();
    def.Texts();
    def.Trackbars();
    def.ProgressBars();
    def.PhoneNumbers();
    def.Controls();
    def.IpAddresses();
    for (int menu = 1; menu <= 3; ++menu) {
        def.Menu(menu);
    }
    def.CheckBoxes();
    return 0;
}
