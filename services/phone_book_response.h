#pragma once
// Reading the phone book's answers: the check every handler makes, the error-code texts and
// the walk over the retrieval's records.

#include <optional>
#include <string>
#include <string_view>

#include "services/addr_contact.h"

namespace orvane::services {

// The language key of an ErrorID code; empty for -9012, which counts as success.
std::string PhoneBookErrorKey(long code);

// The answer to request n of a DataSet: the text between "<Return_n>" and "</Return_n>", or
// nothing when the section is missing.
std::optional<std::string_view> ReturnSection(std::string_view text, int n);

struct PhoneBookCheck {
    bool ok = false;
    // Language keys to show, in order, each with caption "APP_NAME" and the error icon.
    std::string errorCodeKey;  // the ErrorID's own text, when the service named an error
    bool generalError = false;
};

// Steps 3 to 5 of the check: TransID, RequestID and ErrorID of an answer (already narrowed to
// its Return_n section for a DataSet).
PhoneBookCheck CheckPhoneBookAnswer(std::string_view text, const std::string& trans_id,
                                    const std::string& request_id);

// A positive decimal id, or nothing (ContactID 0, signs, letters, overflow).
std::optional<long> PositiveId(std::string_view text);

// The value of an element with a CDATA wrapper removed (sections joined).
std::string PlainValue(std::string_view value);

// Walks the ReturnRS records of a retrieval answer into the list: records with a positive
// CONTACT_ID and a name join the contact of that id, one phone entry each.
void ReadRetrievedContacts(std::string_view text, ContactList& contacts);

}  // namespace orvane::services
