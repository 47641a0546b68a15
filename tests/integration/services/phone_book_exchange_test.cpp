// The phone book against the provider stand-in: requests as sent, answers checked and applied.

#include "exchange_fixture.h"
#include "services/phone_book_request.h"
#include "services/phone_book_service.h"
#include "services/service_messages.h"
#include "skin/messages_map.h"
#include "support/recording_content_view.h"

namespace orvane::services {
namespace {

constexpr const char* kTrans = "01022026101010123";

// Builds one provider answer; extra is placed after ErrorID inside Send, so payloads such as
// ContactID or retrieve records travel there, and passing a trans other than the default (the
// mismatch test uses "999") makes the service reject the answer.
std::string Answer(const std::string& request, const std::string& error,
                   const std::string& extra = {}, const std::string& trans = "{TransID}") {
    return "<Send><TransID>" + trans + "</TransID><RequestID>" + request + "</RequestID><ErrorID>" +
           error + "</ErrorID>" + extra + "</Send>";
}

// One retrieve record stands for one phone row: a contact with two numbers needs two records with
// the same id and different item values, and the name is wrapped in CDATA while PhoneType is
// always 5 here.
std::string Record(const std::string& id, const std::string& name, const std::string& number,
                   const std::string& item) {
    return "<ReturnRS><ItemID>" + item + "</ItemID><FIRST_NAME><![CDATA[" + name +
           "]]></FIRST_NAME><LAST_NAME></LAST_NAME><CONTACT_ID>" + id +
           "</CONTACT_ID><PhoneNumber>" + number +
           "</PhoneNumber><PhoneType>5</PhoneType>"
           "</ReturnRS>";
}

class PhoneBookExchangeTest : public test::ExchangeTest {
  protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        for (const char* key :
             {"PHBOOK_INTERNET_FAILED", "INSERT_CONTACT_TECH_PROBLEM", "ERROR_INSERT_CONTACT",
              "ADD_PHONE_ERROR", "ERROR_DELETE_CONTACTS", "ERROR_RETRIEVE_CONTACTS",
              "UPDATE_NAME_ERROR", "UPDATE_PHONE_NUMBER_ERROR", "PHBOOK_CONTACT_NOT_EXIST",
              "READY_STATUS", "INSERT_STATUS", "DELETE_QUESTION", "QUESTION_SIGN",
              "NO_CONTACT_TO_DELETE"}) {
            // Each message key is given its own name as text, so view messages and questions can
            // be compared with key names; a delete question therefore reads "DELETE_QUESTION" +
            // name + "QUESTION_SIGN".
            skin::CMessagesMap::Instance().SetText(key, key);
        }
        if (!StartProvider()) {
            return;
        }
        transfer = MakeTransfer();
        book = std::make_unique<CPhoneBookService>(CPhoneBookService::Context{
            {"u7", "ag9"}, provider.url("/api"), *transfer, &window, view, dir.path()});
        // Without a fixed ID the service's own ID would differ from kTrans and no envelope
        // comparison below could match.
        book->SetFixedTransId(kTrans);
    }

    // Waits for the exchange and its completion message, then runs the handler.
    void Complete(uint32_t message, void (CPhoneBookService::*handler)()) {
        // The handler runs only after both the transfer ended and the completion message arrived;
        // clearing the window afterwards makes the next Complete wait for a new message, so a
        // two-step exchange needs two Complete calls in the order the steps are sent.
        ASSERT_TRUE(Finish(*transfer));
        ASSERT_TRUE(window.waitFor(message, std::chrono::seconds(5)));
        window.clear();
        ((*book).*handler)();
    }

    // The answer is set for every "/api" request, so the retrieve is always request 0 and the
    // tests that call this first find their own request at index 1.
    void Retrieve(const std::string& records) {
        provider.setAnswer("/api", {200, Answer("630", "0", records)});
        book->RetrieveContacts();
        Complete(WM_CONTACT_RETRIEVE_RESPONSE, &CPhoneBookService::OnRetrieveResponse);
    }

    // Must equal the identity in the Context so envelopes built here match what the service sends.
    const PhoneBookIdentity identity{"u7", "ag9"};
    test::RecordingPhoneBookView view;
    std::unique_ptr<CAutoUpgrade> transfer;
    std::unique_ptr<CPhoneBookService> book;
};

TEST_F(PhoneBookExchangeTest, InsertSendsContactThenPhoneAndAddsTheContact) {
    if (!book) {
        return;
    }
    // Separate answers are registered for the two steps; the phone step's answer comes inside a
    // DataSet under Return_0, and the contact id 55 from the first answer is what the phone
    // envelope must carry.
    provider.setAnswer("/api#616", {200, Answer("616", "0", "<ContactID>55</ContactID>")});
    provider.setAnswer(
        "/api#620",
        {200, "<DataSet><Return_0>" +
                  Answer("620", "0", "<CONTACT_PHONE_LIST_ID>9</CONTACT_PHONE_LIST_ID>") +
                  "</Return_0></DataSet>"});
    book->InsertContact("Ann", "555");
    Complete(WM_CONTACT_ADD_RESPONSE, &CPhoneBookService::OnInsertResponse);
    Complete(WM_CONTACT_ADD_PHONE_RESPONSE, &CPhoneBookService::OnAddPhoneResponse);

    const auto requests = provider.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    // The User-Agent ends with the user "u7" from the identity.
    EXPECT_EQ(requests[0].header("User-Agent"), "Orvane/b8.0/u7");
    EXPECT_EQ(requests[0].body, ContactEnvelope(identity, kTrans, ContactMode::kInsert, {}, "Ann"));
    EXPECT_EQ(requests[1].body,
              DataSet(PhoneEnvelope(identity, kTrans, PhoneMode::kAdd, "55", {}, "555")));
    ASSERT_EQ(book->Contacts().count(55), 1u);
    const CAddrContact& ann = book->Contacts().at(55);
    EXPECT_EQ(ann.name, "Ann");
    ASSERT_EQ(ann.phones.size(), 1u);
    EXPECT_EQ(ann.phones[0].number, "555");
    // The phone id "9" is taken from CONTACT_PHONE_LIST_ID in the second answer.
    EXPECT_EQ(ann.phones[0].id, "9");
    EXPECT_EQ(view.selected, 55);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(view.statuses.back(), "READY_STATUS");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "contact_add.xml"));
}

TEST_F(PhoneBookExchangeTest, InsertAnsweredWithContactIdZeroSendsNoPhoneRequest) {
    if (!book) {
        return;
    }
    // A ContactID of 0 counts as failure even though ErrorID is "0".
    provider.setAnswer("/api", {200, Answer("616", "0", "<ContactID>0</ContactID>")});
    book->InsertContact("Ann", "555");
    Complete(WM_CONTACT_ADD_RESPONSE, &CPhoneBookService::OnInsertResponse);
    EXPECT_EQ(view.messages, std::vector<std::string>{"INSERT_CONTACT_TECH_PROBLEM"});
    EXPECT_FALSE(window.waitFor(WM_CONTACT_ADD_PHONE_RESPONSE, std::chrono::milliseconds(300)));
    EXPECT_EQ(provider.requests().size(), 1u);
    EXPECT_TRUE(book->Contacts().empty());
}

TEST_F(PhoneBookExchangeTest, InsertWithoutAnswerShowsBothFailures) {
    if (!book) {
        return;
    }
    // Nothing listens on port 1: the exchange fails and leaves no answer file.
    book = std::make_unique<CPhoneBookService>(CPhoneBookService::Context{
        identity, "http://127.0.0.1:1/api", *transfer, &window, view, dir.path()});
    book->InsertContact("Ann", "555");
    Complete(WM_CONTACT_ADD_RESPONSE, &CPhoneBookService::OnInsertResponse);
    // The connection failure and the insert failure are both shown, in that order.
    EXPECT_EQ(view.messages,
              (std::vector<std::string>{"PHBOOK_INTERNET_FAILED", "INSERT_CONTACT_TECH_PROBLEM"}));
}

TEST_F(PhoneBookExchangeTest, RetrieveJoinsRecordsOfOneContactAndSkipsIdZero) {
    if (!book) {
        return;
    }
    // The two records with id 12 are joined into one contact with phones 111 and 333, and the
    // record with id 0 is dropped, so one contact is shown once.
    Retrieve(Record("12", "Ann", "111", "1") + Record("0", "Nobody", "222", "2") +
             Record("12", "Ann", "333", "3"));
    EXPECT_EQ(provider.requests().at(0).body, RetrieveEnvelope(identity, kTrans));
    ASSERT_EQ(book->Contacts().size(), 1u);
    EXPECT_EQ(book->Contacts().at(12).phones.size(), 2u);
    EXPECT_EQ(view.shown.size(), 1u);
}

TEST_F(PhoneBookExchangeTest, AnswerWithAnotherTransIdGivesTheGeneralError) {
    if (!book) {
        return;
    }
    // The record itself is valid, yet "999" differs from kTrans, so the whole answer is refused
    // with the general retrieve error and nothing is stored.
    provider.setAnswer("/api", {200, Answer("630", "0", Record("12", "Ann", "1", "1"), "999")});
    book->RetrieveContacts();
    Complete(WM_CONTACT_RETRIEVE_RESPONSE, &CPhoneBookService::OnRetrieveResponse);
    EXPECT_EQ(view.messages, std::vector<std::string>{"ERROR_RETRIEVE_CONTACTS"});
    EXPECT_TRUE(book->Contacts().empty());
}

TEST_F(PhoneBookExchangeTest, DeleteAnsweredMinus9012RemovesSilently) {
    if (!book) {
        return;
    }
    Retrieve(Record("12", "Ann", "111", "1") + Record("14", "Bob", "222", "2"));
    // An ErrorID of -9012 is handled like success: Ann is removed with no message while Bob stays,
    // and the delete envelope carries the id with an empty name.
    provider.setAnswer("/api", {200, Answer("616", "-9012")});
    book->DeleteContact(&book->Contacts().at(12));
    Complete(WM_CONTACT_DELETE_RESPONSE, &CPhoneBookService::OnDeleteResponse);
    EXPECT_EQ(provider.requests().at(1).body,
              ContactEnvelope(identity, kTrans, ContactMode::kDelete, "12", {}));
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(book->Contacts().count(12), 0u);
    EXPECT_EQ(book->Contacts().count(14), 1u);
}

TEST_F(PhoneBookExchangeTest, DeleteWithErrorKeepsTheContactAndAnswerNoSendsNothing) {
    if (!book) {
        return;
    }
    Retrieve(Record("12", "Ann", "111", "1"));
    // With the answer "no" the question is asked but nothing is sent; a null contact shows
    // NO_CONTACT_TO_DELETE without asking, so only one question is recorded.
    view.answerYes = false;
    book->DeleteContact(&book->Contacts().at(12));
    book->DeleteContact(nullptr);
    EXPECT_EQ(view.messages, std::vector<std::string>{"NO_CONTACT_TO_DELETE"});
    EXPECT_EQ(view.questions, std::vector<std::string>{"DELETE_QUESTIONAnnQUESTION_SIGN"});
    view.answerYes = true;
    view.messages.clear();
    provider.setAnswer("/api", {200, Answer("616", "-616001")});
    book->DeleteContact(&book->Contacts().at(12));
    Complete(WM_CONTACT_DELETE_RESPONSE, &CPhoneBookService::OnDeleteResponse);
    EXPECT_EQ(view.messages,
              (std::vector<std::string>{"PHBOOK_CONTACT_NOT_EXIST", "ERROR_DELETE_CONTACTS"}));
    EXPECT_EQ(book->Contacts().count(12), 1u);
    // Two requests in all: the retrieve and the single confirmed delete.
    EXPECT_EQ(provider.requests().size(), 2u);
}

TEST_F(PhoneBookExchangeTest, NameOnlyUpdateSendsOne616CheckedAsReturn0) {
    if (!book) {
        return;
    }
    // The number stays "111", so only the name has changed and a single contact envelope is sent,
    // still inside a DataSet whose Return_0 is checked.
    Retrieve(Record("12", "Ann", "111", "7"));
    provider.setAnswer("/api",
                       {200, "<DataSet><Return_0>" + Answer("616", "0") + "</Return_0></DataSet>"});
    book->UpdateContact(book->Contacts().at(12), "Anna", "111");
    Complete(WM_CONTACT_UPDATE_RESPONSE, &CPhoneBookService::OnUpdateResponse);
    EXPECT_EQ(provider.requests().at(1).body,
              DataSet(ContactEnvelope(identity, kTrans, ContactMode::kUpdate, "12", "Anna")));
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(book->Contacts().at(12).name, "Anna");
}

TEST_F(PhoneBookExchangeTest, UpdateAppliesOnlyThePartsThatSucceeded) {
    if (!book) {
        return;
    }
    Retrieve(Record("12", "Ann", "111", "7"));
    // Return_0 answers the phone update and Return_1 the name update, matching the order of the
    // envelopes in the request body.
    provider.setAnswer("/api",
                       {200, "<DataSet><Return_0>" + Answer("620", "0") + "</Return_0><Return_1>" +
                                 Answer("616", "-616001") + "</Return_1></DataSet>"});
    book->UpdateContact(book->Contacts().at(12), "Anna", "222");
    Complete(WM_CONTACT_UPDATE_RESPONSE, &CPhoneBookService::OnUpdateResponse);
    EXPECT_EQ(provider.requests().at(1).body,
              DataSet(PhoneEnvelope(identity, kTrans, PhoneMode::kUpdate, "12", "7", "222") +
                      ContactEnvelope(identity, kTrans, ContactMode::kUpdate, "12", "Anna")));
    EXPECT_EQ(view.messages,
              (std::vector<std::string>{"PHBOOK_CONTACT_NOT_EXIST", "UPDATE_NAME_ERROR"}));
    // The name update failed and is not applied, while the phone update that succeeded is.
    EXPECT_EQ(book->Contacts().at(12).name, "Ann");
    EXPECT_EQ(book->Contacts().at(12).phones.at(0).number, "222");
}

}  // namespace
}  // namespace orvane::services
