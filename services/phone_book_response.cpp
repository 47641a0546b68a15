/*
 * Interprets phone book answers as text. CheckPhoneBookAnswer matches an answer's TransID and
 * RequestID to the request and maps its ErrorID through PhoneBookErrorKey. ReturnSection narrows a
 * DataSet answer to one request's part. ReadRetrievedContacts walks the ReturnRS records, using
 * PlainValue to strip CDATA and PositiveId to accept ids.
 */
#include "services/phone_book_response.h"

#include <charconv>

#include "services/xml_stream.h"

namespace orvane::services {
namespace {

// Longest value read from a phone book answer.
constexpr size_t kValueCapacity = 1024;

}  // namespace

std::string PhoneBookErrorKey(long code) {
    switch (code) {
        case -611001:
            return "PHBOOK_USERID_NOT_VALID";
        case -611002:
            return "PHBOOK_AGENTID_NOT_VALID";
        case -616001:
            return "PHBOOK_CONTACT_NOT_EXIST";
        case -616003:
            return "PHBOOK_ERROR_UPDATE_CONTACT";
        case -616004:
            return "PHBOOK_ERROR_INSERT_CONTACT";
        case -616005:
            return "PHBOOK_ERROR_DELETE_CONTACT";
        case -616007:
            return "PHBOOK_ERROR_TYPE_CONTACT";
        case -616008:
            return "PHBOOK_ERROR_MISSING_ROW";
        case -616011:
            return "PHBOOK_DISPNAME_NOT_VALID";
        case -616014:
            return "PHBOOK_ERROR_NO_PRIMARY_PHONE";
        case -616017:
            return "PHBOOK_ERROR_MUST_INSERT_PHONE_NUMBER";
        case -10002:
            return "PHBOOK_NO_PARAMETERS_FOR_UPDATE";
        case -9012:
            return {};
        // Any other code, including the 1 used for a non-numeric ErrorID, maps to the general
        // phone book error text.
        default:
            return "GENERAL_PHONEBOOK_XML_ERROR";
    }
}

std::optional<std::string_view> ReturnSection(std::string_view text, int n) {
    const std::string open = "<Return_" + std::to_string(n) + ">";
    const std::string close = "</Return_" + std::to_string(n) + ">";
    const size_t start = text.find(open);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    // The close tag is searched after the open tag, so "<Return_0>a</Return_0>" gives "a"; n=1
    // does not match "<Return_10>" because the tag includes its ">".
    const size_t end = text.find(close, start + open.size());
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    return text.substr(start + open.size(), end - start - open.size());
}

PhoneBookCheck CheckPhoneBookAnswer(std::string_view text, const std::string& trans_id,
                                    const std::string& request_id) {
    PhoneBookCheck check;
    const auto trans = ReadElement(text, "TransID", kValueCapacity);
    const auto request = ReadElement(text, "RequestID", kValueCapacity);
    const auto error = ReadElement(text, "ErrorID", kValueCapacity);
    // A missing TransID, RequestID or ErrorID, or a TransID or RequestID that differs from the
    // request, is a general error with no error-code text.
    if (!trans || *trans != trans_id || !request || *request != request_id || !error) {
        check.generalError = true;
        return check;
    }
    // Only the exact text "0" succeeds here; "00" parses to 0 below, which maps to the general
    // phone book error.
    if (*error == "0") {
        check.ok = true;
        return check;
    }
    long code = 0;
    const auto [end, ec] = std::from_chars(error->data(), error->data() + error->size(), code);
    if (ec != std::errc() || end != error->data() + error->size()) {
        code = 1;  // not a number: an error without its own text
    }
    check.errorCodeKey = PhoneBookErrorKey(code);
    // An empty key, which comes only from -9012, is success with nothing shown; every other code
    // sets both its own text and the general error.
    if (check.errorCodeKey.empty()) {
        check.ok = true;
        return check;
    }
    check.generalError = true;
    return check;
}

std::optional<long> PositiveId(std::string_view text) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "0", "-5", "+5" (from_chars takes no plus sign), "12a" and values beyond long all give
    // nothing.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value <= 0) {
        return std::nullopt;
    }
    return value;
}

std::string PlainValue(std::string_view value) {
    static constexpr std::string_view kOpen = "<![CDATA[";
    static constexpr std::string_view kClose = "]]>";
    // Without any CDATA opener the value is returned unchanged, entity references included.
    if (value.find(kOpen) == std::string_view::npos) {
        return std::string(value);
    }
    std::string plain;
    size_t at = 0;
    while (at < value.size()) {
        const size_t open = value.find(kOpen, at);
        // Text outside sections is kept and sections are joined: "<![CDATA[a]]]]><![CDATA[>b]]>"
        // gives "a]]>b", undoing CDataText; an unclosed section runs to the end.
        if (open == std::string_view::npos) {
            plain.append(value.substr(at));
            break;
        }
        plain.append(value.substr(at, open - at));
        const size_t start = open + kOpen.size();
        const size_t close = value.find(kClose, start);
        if (close == std::string_view::npos) {
            plain.append(value.substr(start));
            break;
        }
        plain.append(value.substr(start, close - start));
        at = close + kClose.size();
    }
    return plain;
}

void ReadRetrievedContacts(std::string_view text, ContactList& contacts) {
    static constexpr std::string_view kOpen = "<ReturnRS>";
    static constexpr std::string_view kClose = "</ReturnRS>";
    size_t at = text.find(kOpen);
    while (at != std::string_view::npos) {
        const size_t start = at + kOpen.size();
        const size_t close = text.find(kClose, start);
        // A record without its closing tag reaches to the end of the text.
        const std::string_view record = text.substr(
            start, close == std::string_view::npos ? std::string_view::npos : close - start);
        auto value = [record](std::string_view name) {
            return PlainValue(ReadElement(record, name, kValueCapacity).value_or(""));
        };
        const std::string id_text = value("CONTACT_ID");
        std::string name = value("FIRST_NAME");
        const std::string last = value("LAST_NAME");
        // A last name of a single space counts as none; otherwise it follows the first name after
        // a space, or stands alone when the first name is empty.
        if (!last.empty() && last != " ") {
            name += name.empty() ? last : " " + last;
        }
        const auto id = PositiveId(id_text);
        // Records without a positive id or without any name are skipped; several records with one
        // id each add a phone, and the first record's name and id text are kept.
        if (id && !name.empty()) {
            CAddrContact& contact = contacts[*id];
            if (contact.idText.empty()) {
                contact.name = name;
                contact.idText = id_text;
                contact.id = *id;
            }
            contact.phones.push_back({value("PhoneNumber"), value("PhoneType"), value("ItemID")});
        }
        if (close == std::string_view::npos) {
            break;
        }
        at = text.find(kOpen, close + kClose.size());
    }
}

}  // namespace orvane::services
