#pragma once
// The phone book's local list: contacts by their service id, each with its phone entries.

#include <map>
#include <string>
#include <vector>

namespace orvane::services {

struct PhoneEntry {
    std::string number;
    std::string type;  // the service's phone type; we send "5"
    std::string id;    // the entry's CONTACT_PHONE_LIST_ID (retrieval: ItemID)
};

struct CAddrContact {
    std::string name;
    std::string idText;  // the id as the service wrote it
    long id = 0;
    std::vector<PhoneEntry> phones;
};

using ContactList = std::map<long, CAddrContact>;

}  // namespace orvane::services
