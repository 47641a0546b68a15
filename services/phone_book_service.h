#pragma once
// The online phone book: each operation is one POST exchange whose answer the handler checks
// and applies to the local contact list. One operation at a time.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/message_target.h"
#include "services/addr_contact.h"
#include "services/auto_upgrade.h"
#include "services/content_view.h"
#include "services/phone_book_request.h"

namespace orvane::services {

class CPhoneBookService final {
  public:
    struct Context {
        PhoneBookIdentity identity;
        std::string xmlApiUrl;
        CAutoUpgrade& transfer;
        platform::MessageTarget* window;  // receives the completion messages
        PhoneBookView& view;
        std::filesystem::path responseFolder;  // where the answer files are written
    };

    explicit CPhoneBookService(Context context) : c_(std::move(context)) {}

    void RetrieveContacts();
    void InsertContact(const std::string& name, const std::string& number);
    void AddPhone(long contact_id, const std::string& number);
    void UpdateContact(const CAddrContact& contact, const std::string& new_name,
                       const std::string& new_number);
    // Asks first; without a contact tells the user there is none to delete.
    void DeleteContact(const CAddrContact* contact);

    // Handlers of the completion messages 1174 to 1178.
    void OnInsertResponse();
    void OnAddPhoneResponse();
    void OnRetrieveResponse();
    void OnDeleteResponse();
    void OnUpdateResponse();

    const ContactList& Contacts() const { return contacts_; }
    // The transaction stamp of the running operation.
    const std::string& TransId() const { return transId_; }
    // Tests fix the stamp; empty takes the clock again.
    void SetFixedTransId(std::string trans_id) { fixedTransId_ = std::move(trans_id); }

  private:
    enum class Check { kOk, kFailed };
    void Send(const std::string& body, const char* file, uint32_t message, const char* status);
    // Loads the answer file (deleted afterwards); nothing when missing, after the message.
    std::optional<std::string> LoadAnswer(const char* file, bool insert_step);
    // Steps 3 to 6 on one answer; shows the messages of a failure.
    Check CheckAnswer(std::string_view text, const char* request_id, const char* general_error);
    void ShowError(const std::string& key);
    void Ready();
    std::string NewTransId();

    Context c_;
    ContactList contacts_;
    std::string transId_;
    std::string fixedTransId_;
    // The running operation's values.
    std::string pendingName_;
    std::string pendingNumber_;
    long pendingContact_ = 0;
    std::string pendingPhoneId_;
    bool pendingNameChange_ = false;
    bool pendingNumberChange_ = false;
};

}  // namespace orvane::services
