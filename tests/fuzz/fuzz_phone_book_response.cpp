// Arbitrary bytes as a phone book answer: the check, the Return_n sections and the record walk
// never crash, and every contact they make has a positive id, a name and at least one entry.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/phone_book_request.h"
#include "services/phone_book_response.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvane::services;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const PhoneBookCheck check = CheckPhoneBookAnswer(text, "01012026000000000", "630");
    if (check.ok && check.generalError) {
        std::abort();
    }
    for (int n = 0; n < 3; ++n) {
        const auto section = ReturnSection(text, n);
        if (section && section->size() > text.size()) {
            std::abort();
        }
    }
    ContactList contacts;
    ReadRetrievedContacts(text, contacts);
    for (const auto& [id, contact] : contacts) {
        if (id <= 0 || contact.id != id || contact.name.empty() || contact.phones.empty()) {
            std::abort();
        }
    }
    if (PlainValue(CDataText(text)) != text) {
        std::abort();
    }
    return 0;
}
