/*
 * Builds the phone book request bodies as text. Each request's parameter elements are assembled as
 * strings and placed into an envelope B marked as phone book, and several envelopes can be wrapped
 * in one DataSet. Typed values go through EscapedText or CDataText so that user text cannot add or
 * close elements.
 */
#include "services/phone_book_request.h"

#include "services/xml_request.h"

namespace orvane::services {
namespace {

// The Parameters element holds text written as it stands: the special characters of typed
// values (a number is typed by the user) are escaped so they cannot add elements.
std::string EscapedText(std::string_view text) {
    // Only <, > and & are replaced, and quotes pass through; "a<b" becomes "a&lt;b".
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string PhoneBookEnvelope(const PhoneBookIdentity& identity, const std::string& trans_id,
                              const char* request_id, const std::string& parameters) {
    EnvelopeBFields fields;
    fields.transId = trans_id;
    fields.requestId = request_id;
    fields.phoneBook = true;
    fields.agentId = EscapedText(identity.agentId);
    std::string envelope = EnvelopeB(fields);
    static constexpr std::string_view kEmpty = "<Parameters></Parameters>";
    // Replaces the last empty Parameters element of the generated envelope; parameters is inserted
    // as it stands, so callers pass already-built element text.
    envelope.replace(envelope.rfind(kEmpty), kEmpty.size(),
                     "<Parameters>" + parameters + "</Parameters>");
    return envelope;
}

std::string Element(const std::string& name, std::string_view value) {
    return "<" + name + ">" + EscapedText(value) + "</" + name + ">";
}

std::string CommonParameters(const PhoneBookIdentity& identity) {
    return Element("USERID", identity.userId) + Element("AGENTID", identity.agentId) +
           Element("UIDTYPE", "1");
}

}  // namespace

std::string CDataText(std::string_view text) {
    std::string out = "<![CDATA[";
    for (size_t at = 0;;) {
        // Each "]]>" is split after its "]]": "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>",
        // which reads back as "a]]>b".
        const size_t end = text.find("]]>", at);
        if (end == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, end + 2 - at));
        out += "]]><![CDATA[";
        at = end + 2;
    }
    return out + "]]>";
}

std::string ContactEnvelope(const PhoneBookIdentity& identity, const std::string& trans_id,
                            ContactMode mode, const std::string& contact_id,
                            const std::string& name) {
    std::string p = CommonParameters(identity);
    // Insert sends an empty CONTACT_ID, and MODE is the enum's number: 1, 2 or 3.
    p += mode == ContactMode::kInsert ? "<CONTACT_ID />" : Element("CONTACT_ID", contact_id);
    p += Element("MODE", std::to_string(static_cast<int>(mode)));
    // Delete still sends every name field, with a placeholder display name and the others empty.
    if (mode == ContactMode::kDelete) {
        p += "<DISPLAY_NAME>" + CDataText("dummy") + "</DISPLAY_NAME>";
        p += Element("FIRST_NAME", "") + Element("LAST_NAME", "") + Element("NOTES", "") +
             Element("BIRTH_DAY", "");
    } else {
        // The whole name goes into both DISPLAY_NAME and FIRST_NAME with an empty LAST_NAME, so a
        // retrieval rebuilds it from FIRST_NAME alone.
        p += "<DISPLAY_NAME>" + CDataText(name) + "</DISPLAY_NAME>";
        p += "<FIRST_NAME>" + CDataText(name) + "</FIRST_NAME>";
        p += "<LAST_NAME>" + CDataText("") + "</LAST_NAME>";
        p += "<NOTES>" + CDataText(" ") + "</NOTES>";
        p += Element("BIRTH_DAY", "1900-01-01");
    }
    return PhoneBookEnvelope(identity, trans_id, kRequestContact, p);
}

std::string PhoneEnvelope(const PhoneBookIdentity& identity, const std::string& trans_id,
                          PhoneMode mode, const std::string& contact_id,
                          const std::string& phone_list_id, const std::string& number) {
    // Every number is sent as phone type 5 and primary; the number is escaped element text, not
    // CDATA.
    const std::string p = CommonParameters(identity) + Element("CONTACT_ID", contact_id) +
                          Element("MODE", std::to_string(static_cast<int>(mode))) +
                          Element("CONTACT_PHONE_LIST_ID", phone_list_id) +
                          Element("PHONE_TYPE", "5") + Element("PHONE_NUMBER", number) +
                          Element("IS_PRIMARY", "1");
    return PhoneBookEnvelope(identity, trans_id, kRequestContactPhone, p);
}

std::string RetrieveEnvelope(const PhoneBookIdentity& identity, const std::string& trans_id) {
    // Retrieval uses mixed-case element names, unlike requests 616 and 620, and has no CONTACT_ID.
    const std::string p = Element("UserID", identity.userId) +
                          Element("AgentID", identity.agentId) + Element("UIDType", "1") +
                          Element("LangID", "29") + Element("ItemType", "1") +
                          Element("DeviceVersionID", "325");
    return PhoneBookEnvelope(identity, trans_id, kRequestContactRetrieve, p);
}

std::string DataSet(const std::string& envelopes) {
    return "<DataSet>" + envelopes + "</DataSet>";
}

}  // namespace orvane::services
