/*
 * Checks how phone book requests are built and how answers are read, comparing text only.
 * ContactEnvelope, PhoneEnvelope and RetrieveEnvelope must give exact element sequences, and typed
 * text must be escaped or kept inside CDATA so it cannot add elements. CheckPhoneBookAnswer and
 * PhoneBookErrorKey turn an answer's TransID, RequestID and ErrorID into a verdict and a message
 * key. ReturnSection and ReadRetrievedContacts cut a retrieved list into sections and records, and
 * group phone records under their contact id.
 */
#include <gtest/gtest.h>

#include "services/phone_book_request.h"
#include "services/phone_book_response.h"
#include "services/xml_stream.h"

namespace orvane::services {
namespace {

// The envelopes below show "u7" as the user id (USERID/UserID) and "ag" as the agent id
// (AgentID/AGENTID).
const PhoneBookIdentity kIdentity{"u7", "ag"};

TEST(PhoneBookRequest, InsertEnvelopeHasEveryElementInOrder) {
    // On insert the contact id passed ("ignored") is dropped and CONTACT_ID is written empty. The
    // name fills both DISPLAY_NAME and FIRST_NAME, LAST_NAME gets an empty CDATA, NOTES a single
    // space and BIRTH_DAY a fixed date. A change to any of these defaults breaks this exact match.
    EXPECT_EQ(ContactEnvelope(kIdentity, "T1", ContactMode::kInsert, "ignored", "Ann"),
              "<Send><Main><TransID>T1</TransID><Signature /><KeepTrans>1</KeepTrans>"
              "<RequestID>616</RequestID><AgentID>ag</AgentID></Main><Parameters>"
              "<USERID>u7</USERID><AGENTID>ag</AGENTID><UIDTYPE>1</UIDTYPE><CONTACT_ID />"
              "<MODE>1</MODE><DISPLAY_NAME><![CDATA[Ann]]></DISPLAY_NAME>"
              "<FIRST_NAME><![CDATA[Ann]]></FIRST_NAME><LAST_NAME><![CDATA[]]></LAST_NAME>"
              "<NOTES><![CDATA[ ]]></NOTES><BIRTH_DAY>1900-01-01</BIRTH_DAY></Parameters></Send>");
}

TEST(PhoneBookRequest, DeleteSendsDummyNameAndEmptyFields) {
    // A delete names the contact by its id, 42; the name passed must play no part.
    const std::string text = ContactEnvelope(kIdentity, "T1", ContactMode::kDelete, "42", "Ann");
    // The whole block must appear in one piece: mode 3, the literal "dummy" as display name, and
    // every other field empty without CDATA.
    EXPECT_NE(text.find("<CONTACT_ID>42</CONTACT_ID><MODE>3</MODE>"
                        "<DISPLAY_NAME><![CDATA[dummy]]></DISPLAY_NAME><FIRST_NAME></FIRST_NAME>"
                        "<LAST_NAME></LAST_NAME><NOTES></NOTES><BIRTH_DAY></BIRTH_DAY>"),
              std::string::npos)
        << text;
    // The passed name "Ann" must not appear anywhere in a delete.
    EXPECT_EQ(text.find("Ann"), std::string::npos);
}

TEST(PhoneBookRequest, PhoneAndRetrieveParametersInOrder) {
    // An update writes mode 2 and the list id 9, then always PHONE_TYPE 5 and IS_PRIMARY 1, in
    // this order.
    EXPECT_NE(PhoneEnvelope(kIdentity, "T", PhoneMode::kUpdate, "42", "9", "555")
                  .find("<Parameters><USERID>u7</USERID><AGENTID>ag</AGENTID><UIDTYPE>1</UIDTYPE>"
                        "<CONTACT_ID>42</CONTACT_ID><MODE>2</MODE>"
                        "<CONTACT_PHONE_LIST_ID>9</CONTACT_PHONE_LIST_ID><PHONE_TYPE>5</PHONE_TYPE>"
                        "<PHONE_NUMBER>555</PHONE_NUMBER><IS_PRIMARY>1</IS_PRIMARY></Parameters>"),
              std::string::npos);
    // The retrieve envelope uses other letter cases (UserID, UIDType) and fixed LangID, ItemType
    // and DeviceVersionID values; they are pinned here as they are.
    EXPECT_NE(
        RetrieveEnvelope(kIdentity, "T")
            .find("<RequestID>630</RequestID><AgentID>ag</AgentID></Main><Parameters>"
                  "<UserID>u7</UserID><AgentID>ag</AgentID><UIDType>1</UIDType><LangID>29</LangID>"
                  "<ItemType>1</ItemType><DeviceVersionID>325</DeviceVersionID></Parameters>"),
        std::string::npos);
}

TEST(PhoneBookRequest, TypedNumberCannotAddElements) {
    // The typed number holds a closing tag and a MODE element.
    const std::string text =
        PhoneEnvelope(kIdentity, "T", PhoneMode::kAdd, "1", {}, "5</PHONE_NUMBER><MODE>3");
    // The mode must still read as the one for kAdd.
    EXPECT_EQ(ReadElement(text, "MODE", 100), "1");
    // The number is escaped rather than wrapped in CDATA, so "<" and ">" become entities and the
    // tags stay plain text.
    EXPECT_NE(text.find("<PHONE_NUMBER>5&lt;/PHONE_NUMBER&gt;&lt;MODE&gt;3</PHONE_NUMBER>"),
              std::string::npos);
}

TEST(PhoneBookRequest, NameCannotBreakOutOfItsCData) {
    // The name ends the CDATA section, adds a MODE element and opens a new section.
    const std::string name = "Eve]]></FIRST_NAME><MODE>3</MODE><![CDATA[";
    const std::string text = ContactEnvelope(kIdentity, "T", ContactMode::kInsert, {}, name);
    // Mode 1 (insert) must survive the crafted name.
    EXPECT_EQ(ReadElement(text, "MODE", 100), "1");
    // An XML reader sees the whole name as the element's text.
    const size_t start = text.find("<FIRST_NAME>") + 12;
    // The search key includes the following <LAST_NAME>, so it finds the real closing tag rather
    // than the fake one inside the name.
    const size_t end = text.find("</FIRST_NAME><LAST_NAME>");
    ASSERT_NE(end, std::string::npos);
    // PlainValue joins the CDATA sections back into text; getting the exact name back proves
    // nothing leaked out as markup.
    EXPECT_EQ(PlainValue(std::string_view(text).substr(start, end - start)), name);
    // CDataText splits at each "]]>" so that no section holds the terminator: "a]]>b" becomes a
    // section with "a]]" and one with ">b".
    EXPECT_EQ(CDataText("a]]>b"), "<![CDATA[a]]]]><![CDATA[>b]]>");
    // Back-to-back terminators must round-trip as well.
    EXPECT_EQ(PlainValue(CDataText("]]>]]>")), "]]>]]>");
}

TEST(PhoneBookResponse, ErrorCodeTable) {
    // Each listed negative ErrorID has its own key, and -9012 maps to an empty key. Any other
    // code, including -1 and the positive twin of a listed code, gets the general key.
    const std::pair<long, const char*> cases[] = {
        {-611001, "PHBOOK_USERID_NOT_VALID"},
        {-611002, "PHBOOK_AGENTID_NOT_VALID"},
        {-616001, "PHBOOK_CONTACT_NOT_EXIST"},
        {-616003, "PHBOOK_ERROR_UPDATE_CONTACT"},
        {-616004, "PHBOOK_ERROR_INSERT_CONTACT"},
        {-616005, "PHBOOK_ERROR_DELETE_CONTACT"},
        {-616007, "PHBOOK_ERROR_TYPE_CONTACT"},
        {-616008, "PHBOOK_ERROR_MISSING_ROW"},
        {-616011, "PHBOOK_DISPNAME_NOT_VALID"},
        {-616014, "PHBOOK_ERROR_NO_PRIMARY_PHONE"},
        {-616017, "PHBOOK_ERROR_MUST_INSERT_PHONE_NUMBER"},
        {-10002, "PHBOOK_NO_PARAMETERS_FOR_UPDATE"},
        {-9012, ""},
        {-1, "GENERAL_PHONEBOOK_XML_ERROR"},
        {616001, "GENERAL_PHONEBOOK_XML_ERROR"},
    };
    for (const auto& [code, key] : cases) {
        EXPECT_EQ(PhoneBookErrorKey(code), key) << code;
    }
}

TEST(PhoneBookResponse, CheckOrderTransRequestError) {
    // Each case gives an answer text and the expected verdict: ok, the message key, and whether
    // the general error flag is raised.
    struct Case {
        const char* text;
        bool ok;
        const char* codeKey;
        bool general;
    };
    // Success needs TransID "T", RequestID "616" and an ErrorID of 0 or -9012. A wrong or missing
    // TransID, a wrong RequestID or a missing ErrorID fail with no key. A known code gives its key
    // and also raises the general flag; a non-numeric ErrorID gives the general key.
    const Case cases[] = {
        {"<TransID>T</TransID><RequestID>616</RequestID><ErrorID>0</ErrorID>", true, "", false},
        {"<TransID>X</TransID><RequestID>616</RequestID><ErrorID>0</ErrorID>", false, "", true},
        {"<RequestID>616</RequestID><ErrorID>0</ErrorID>", false, "", true},
        {"<TransID>T</TransID><RequestID>620</RequestID><ErrorID>0</ErrorID>", false, "", true},
        {"<TransID>T</TransID><RequestID>616</RequestID>", false, "", true},
        {"<TransID>T</TransID><RequestID>616</RequestID><ErrorID>-616001</ErrorID>", false,
         "PHBOOK_CONTACT_NOT_EXIST", true},
        {"<TransID>T</TransID><RequestID>616</RequestID><ErrorID>-9012</ErrorID>", true, "", false},
        {"<TransID>T</TransID><RequestID>616</RequestID><ErrorID>oops</ErrorID>", false,
         "GENERAL_PHONEBOOK_XML_ERROR", true},
    };
    for (const Case& c : cases) {
        // The expected transaction id and request id are passed as text and compared with the
        // answer's.
        const PhoneBookCheck check = CheckPhoneBookAnswer(c.text, "T", "616");
        EXPECT_EQ(check.ok, c.ok) << c.text;
        EXPECT_EQ(check.errorCodeKey, c.codeKey) << c.text;
        EXPECT_EQ(check.generalError, c.general) << c.text;
    }
}

TEST(PhoneBookResponse, ReturnSectionsAreCountedFromZero) {
    // Section indexes count from 0, matching the suffixes Return_0 and Return_1.
    const std::string text = "<DataSet><Return_0>a</Return_0><Return_1>b</Return_1></DataSet>";
    EXPECT_EQ(ReturnSection(text, 0), "a");
    EXPECT_EQ(ReturnSection(text, 1), "b");
    // An index past the last section gives no value, and so does a section with no closing tag.
    EXPECT_FALSE(ReturnSection(text, 2));
    EXPECT_FALSE(ReturnSection("<Return_0>open", 0));
}

// Builds one ReturnRS record. The item becomes ItemID, which is read into the phone's id. The
// first name goes in raw, so a caller can wrap it in CDATA. PhoneType is always 5.
std::string Record(const std::string& id, const std::string& first, const std::string& number,
                   const std::string& item = "1") {
    return "<ReturnRS><ItemID>" + item + "</ItemID><FIRST_NAME>" + first +
           "</FIRST_NAME><LAST_NAME></LAST_NAME><CONTACT_ID>" + id + "</CONTACT_ID><PhoneNumber>" +
           number +
           "</PhoneNumber><PhoneType>5</PhoneType>"
           "</ReturnRS>";
}

TEST(PhoneBookResponse, RecordsOfOneContactJoinAndInvalidOnesAreSkipped) {
    // Six records are given. The two with id 12 must merge into one contact. Id 0, id -4 and the
    // record with an empty first name (13) must be skipped, which leaves two contacts.
    const std::string text = "<Send>" + Record("12", "<![CDATA[Ann]]>", "111", "7") +
                             Record("0", "Zero", "222") + Record("12", "Ann", "333", "8") +
                             Record("13", "", "444") + Record("-4", "Neg", "555") +
                             Record("14", "Bob", "666") + "</Send>";
    // Contacts are looked up by their numeric id, as at(12) shows.
    ContactList contacts;
    ReadRetrievedContacts(text, contacts);
    ASSERT_EQ(contacts.size(), 2u);
    const CAddrContact& ann = contacts.at(12);
    // The CDATA wrapper is stripped from the name.
    EXPECT_EQ(ann.name, "Ann");
    EXPECT_EQ(ann.idText, "12");
    // Records of one contact add phones in document order, each keyed by its ItemID.
    ASSERT_EQ(ann.phones.size(), 2u);
    EXPECT_EQ(ann.phones[0].number, "111");
    EXPECT_EQ(ann.phones[0].id, "7");
    EXPECT_EQ(ann.phones[1].number, "333");
    EXPECT_EQ(ann.phones[1].type, "5");
    EXPECT_EQ(contacts.at(14).phones.at(0).number, "666");
}

TEST(PhoneBookResponse, RecordElementsAreReadWithinTheirRecord) {
    // The second record lacks a number: it must not take the third's.
    const std::string text =
        "<ReturnRS><FIRST_NAME>A</FIRST_NAME><CONTACT_ID>1</CONTACT_ID></ReturnRS>"
        "<ReturnRS><FIRST_NAME>B</FIRST_NAME><CONTACT_ID>2</CONTACT_ID><PhoneNumber>9"
        "</PhoneNumber></ReturnRS><ReturnRS><FIRST_NAME>C</FIRST_NAME><CONTACT_ID>3";
    ContactList contacts;
    ReadRetrievedContacts(text, contacts);
    ASSERT_EQ(contacts.size(), 2u);  // the last record has no closing tags for its id
    // A record without a PhoneNumber still adds a phone entry, with an empty number.
    EXPECT_EQ(contacts.at(1).phones.at(0).number, "");
    EXPECT_EQ(contacts.at(2).phones.at(0).number, "9");
}

}  // namespace
}  // namespace orvane::services
