#include "services/phone_book_request.h"

#include "services/xml_request.h"

namespace orvane::services {
namespace {

std::string PhoneBookEnvelope(const PhoneBookIdentity& identity, const std::string& trans_id,
                              const char* request_id, XmlElements parameters) {
    EnvelopeBFields fields;
    fields.transId = trans_id;
    fields.requestId = request_id;
    fields.phoneBook = true;
    fields.agentId = identity.agentId;
    fields.parameters = std::move(parameters);
    return EnvelopeB(fields);
}

XmlElements CommonParameters(const PhoneBookIdentity& identity) {
    return {{"USERID", identity.userId}, {"AGENTID", identity.agentId}, {"UIDTYPE", "1"}};
}

}  // namespace

std::string CDataText(std::string_view text) {
    std::string out = "<![CDATA[";
    for (size_t at = 0;;) {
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
    XmlElements p = CommonParameters(identity);
    const bool remove = mode == ContactMode::kDelete;
    // The element lists are written by hand where the service expects "<X />" forms.
    std::string body = XmlElementsText(p);
    body += mode == ContactMode::kInsert ? "<CONTACT_ID />"
                                         : "<CONTACT_ID>" + contact_id + "</CONTACT_ID>";
    body += "<MODE>" + std::to_string(static_cast<int>(mode)) + "</MODE>";
    body += "<DISPLAY_NAME>" + CDataText(remove ? "dummy" : name) + "</DISPLAY_NAME>";
    if (remove) {
        body +=
            "<FIRST_NAME></FIRST_NAME><LAST_NAME></LAST_NAME><NOTES></NOTES>"
            "<BIRTH_DAY></BIRTH_DAY>";
    } else {
        body += "<FIRST_NAME>" + CDataText(name) + "</FIRST_NAME>";
        body += "<LAST_NAME>" + CDataText("") + "</LAST_NAME>";
        body += "<NOTES>" + CDataText(" ") + "</NOTES>";
        body += "<BIRTH_DAY>1900-01-01</BIRTH_DAY>";
    }
    EnvelopeBFields fields;
    fields.transId = trans_id;
    fields.requestId = "616";
    fields.phoneBook = true;
    fields.agentId = identity.agentId;
    std::string envelope = EnvelopeB(fields);
    const std::string marker = "<Parameters></Parameters>";
    envelope.replace(envelope.find(marker), marker.size(), "<Parameters>" + body + "</Parameters>");
    return envelope;
}

std::string PhoneEnvelope(const PhoneBookIdentity& identity, const std::string& trans_id,
                          PhoneMode mode, const std::string& contact_id,
                          const std::string& phone_list_id, const std::string& number) {
    XmlElements p = CommonParameters(identity);
    p.insert(p.end(), {{"CONTACT_ID", contact_id},
                       {"MODE", std::to_string(static_cast<int>(mode))},
                       {"CONTACT_PHONE_LIST_ID", phone_list_id},
                       {"PHONE_TYPE", "5"},
                       {"PHONE_NUMBER", number},
                       {"IS_PRIMARY", "1"}});
    return PhoneBookEnvelope(identity, trans_id, kRequestContactPhone, std::move(p));
}

std::string RetrieveEnvelope(const PhoneBookIdentity& identity, const std::string& trans_id) {
    return PhoneBookEnvelope(identity, trans_id, kRequestContactRetrieve,
                             {{"UserID", identity.userId},
                              {"AgentID", identity.agentId},
                              {"UIDType", "1"},
                              {"LangID", "29"},
                              {"ItemType", "1"},
                              {"DeviceVersionID", "325"}});
}

std::string DataSet(const std::string& envelopes) {
    return "<DataSet>" + envelopes + "</DataSet>";
}

}  // namespace orvane::services
