// Arbitrary bytes as a service response: an element read from it is always a part of the text
// and never longer than its buffer allows.
//
// Input: one byte of capacity, one byte of name length, the name, then the response text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/xml_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvane::services;
    if (size < 2) {
        return 0;
    }
    const size_t capacity = data[0] * 4u;
    const size_t name_length = data[1] % 32u;
    if (size < 2 + name_length) {
        return 0;
    }
    const std::string_view name(reinterpret_cast<const char*>(data + 2), name_length);
    const std::string text(reinterpret_cast<const char*>(data + 2 + name_length),
                           size - 2 - name_length);

    const auto value = ReadElement(text, name, capacity);
    if (value) {
        if (value->empty() || value->size() >= capacity || text.find(*value) == std::string::npos) {
            std::abort();
        }
    }
    for (size_t known : {kErrorIdCapacity, kLoginErrorIdCapacity, kListElementCapacity}) {
        const auto other = XmlStream(text).Element(name, known);
        if (other && other->size() >= known) {
            std::abort();
        }
    }
    return 0;
}
