#pragma once
// The phone book requests: contact 616, phone number 620 and retrieval 630, each an envelope B
// with the phone book's extra Main elements, and the DataSet bodies that carry several.

#include <string>
#include <string_view>

namespace orvane::services {

struct PhoneBookIdentity {
    std::string userId;   // in clear
    std::string agentId;  // the login's UserAgentID
};

enum class ContactMode { kInsert = 1, kUpdate = 2, kDelete = 3 };
enum class PhoneMode { kAdd = 1, kUpdate = 2 };

// Free text as one or more CDATA sections: a "]]>" inside the text ends one section and the
// ">" starts the next, so the text can never close the section early.
std::string CDataText(std::string_view text);

// Request 616. Insert: contact_id is ignored; delete: name is ignored.
std::string ContactEnvelope(const PhoneBookIdentity& identity, const std::string& trans_id,
                            ContactMode mode, const std::string& contact_id,
                            const std::string& name);

// Request 620; phone_list_id is empty when adding.
std::string PhoneEnvelope(const PhoneBookIdentity& identity, const std::string& trans_id,
                          PhoneMode mode, const std::string& contact_id,
                          const std::string& phone_list_id, const std::string& number);

// Request 630.
std::string RetrieveEnvelope(const PhoneBookIdentity& identity, const std::string& trans_id);

// "<DataSet>" + envelopes + "</DataSet>".
std::string DataSet(const std::string& envelopes);

}  // namespace orvane::services
