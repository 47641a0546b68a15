/*
 * Drives the phone book's exchanges with the service. Each request builds a body, keeps what its
 * answer will need in the pending fields and transId_, and posts it through the transfer component
 * with a response file and a completion message. The matching On...Response handler loads the
 * file, checks the answer, shows errors, updates contacts_ and the view, and sets the ready
 * status. Insertion takes two exchanges: the contact first, then its number for the new id. A new
 * request sent before the previous answer arrives overwrites the pending fields.
 */
#include "services/phone_book_service.h"

#include "services/phone_book_response.h"
#include "services/response_file.h"
#include "services/service_messages.h"
#include "services/xml_request.h"
#include "services/xml_stream.h"
#include "skin/messages_map.h"

namespace orvane::services {
namespace {

constexpr const char* kAddFile = "contact_add.xml";
constexpr const char* kUpdateFile = "contact_update.xml";
constexpr const char* kDeleteFile = "contact_delete.xml";
constexpr const char* kRetrieveFile = "contact_retrieve.xml";
constexpr size_t kIdCapacity = 256;

std::string Text(const std::string& key) {
    return skin::CMessagesMap::Instance().GetText(key);
}

}  // namespace

std::string CPhoneBookService::NewTransId() {
    // A set fixedTransId_ replaces the stamp from TransactionStampNow; the id is kept so
    // CheckAnswer compares the answer's TransID to the latest request's.
    transId_ = fixedTransId_.empty() ? TransactionStampNow() : fixedTransId_;
    return transId_;
}

void CPhoneBookService::Send(const std::string& body, const char* file, uint32_t message,
                             const char* status) {
    c_.view.SetStatusText(Text(status));
    // The status is set before posting; Post gets the response file path under responseFolder and
    // the completion message for c_.window.
    c_.transfer.Post(c_.xmlApiUrl, PostHeaders(c_.identity.userId), body,
                     (c_.responseFolder / file).string(), message, c_.window);
}

void CPhoneBookService::ShowError(const std::string& key) {
    c_.view.ShowMessage(Text(key), MessageIcon::kError);
}

void CPhoneBookService::Ready() {
    c_.view.SetStatusText(Text("READY_STATUS"));
}

std::optional<std::string> CPhoneBookService::LoadAnswer(const char* file, bool insert_step) {
    const std::filesystem::path path = c_.responseFolder / file;
    ResponseFileGuard remove(path);
    // A failed transfer may leave a partial file: it counts as no answer.
    auto answer = c_.transfer.Status() == kTransferSucceeded ? LoadResponse(path) : std::nullopt;
    if (!answer) {
        ShowError("PHBOOK_INTERNET_FAILED");
        // Both insert steps add a second message, so a failed insertion shows both texts.
        if (insert_step) {
            ShowError("INSERT_CONTACT_TECH_PROBLEM");
        }
        Ready();
        return std::nullopt;
    }
    return answer->Text();
}

CPhoneBookService::Check CPhoneBookService::CheckAnswer(std::string_view text,
                                                        const char* request_id,
                                                        const char* general_error) {
    const PhoneBookCheck check = CheckPhoneBookAnswer(text, transId_, request_id);
    // Error-code text and general text can both show, in that order: -616004 shows
    // PHBOOK_ERROR_INSERT_CONTACT, then general_error.
    if (!check.errorCodeKey.empty()) {
        ShowError(check.errorCodeKey);
    }
    if (check.generalError) {
        ShowError(general_error);
    }
    return check.ok ? Check::kOk : Check::kFailed;
}

void CPhoneBookService::RetrieveContacts() {
    Send(RetrieveEnvelope(c_.identity, NewTransId()), kRetrieveFile, WM_CONTACT_RETRIEVE_RESPONSE,
         "RETRIEVE_STATUS");
}

void CPhoneBookService::InsertContact(const std::string& name, const std::string& number) {
    // Name and number are kept until OnInsertResponse, which passes the number on to AddPhone.
    pendingName_ = name;
    pendingNumber_ = number;
    Send(ContactEnvelope(c_.identity, NewTransId(), ContactMode::kInsert, {}, name), kAddFile,
         WM_CONTACT_ADD_RESPONSE, "INSERT_STATUS");
}

void CPhoneBookService::AddPhone(long contact_id, const std::string& number) {
    pendingContact_ = contact_id;
    pendingNumber_ = number;
    // Add sends a DataSet even with one envelope, so OnAddPhoneResponse reads Return_0; it reuses
    // the insert's response file, since it starts only after the insert answer was loaded.
    Send(DataSet(PhoneEnvelope(c_.identity, NewTransId(), PhoneMode::kAdd,
                               std::to_string(contact_id), {}, number)),
         kAddFile, WM_CONTACT_ADD_PHONE_RESPONSE, "INSERT_STATUS");
}

void CPhoneBookService::UpdateContact(const CAddrContact& contact, const std::string& new_name,
                                      const std::string& new_number) {
    // Only the first phone is compared and updated; a contact without phones gets an add instead
    // of an update.
    const PhoneEntry* phone = contact.phones.empty() ? nullptr : &contact.phones.front();
    pendingContact_ = contact.id;
    pendingName_ = new_name;
    pendingNumber_ = new_number;
    pendingPhoneId_ = phone ? phone->id : std::string();
    pendingNumberChange_ = !new_number.empty() && (!phone || phone->number != new_number);
    pendingNameChange_ = !new_name.empty() && new_name != contact.name;
    // An empty new value means no change, and with neither change only the ready status is set and
    // nothing is sent.
    if (!pendingNumberChange_ && !pendingNameChange_) {
        Ready();
        return;
    }
    const std::string trans_id = NewTransId();
    std::string envelopes;
    // Number before name: OnUpdateResponse takes the sections in this order, and both envelopes
    // share one TransID.
    if (pendingNumberChange_) {
        envelopes +=
            PhoneEnvelope(c_.identity, trans_id, phone ? PhoneMode::kUpdate : PhoneMode::kAdd,
                          contact.idText, pendingPhoneId_, new_number);
    }
    if (pendingNameChange_) {
        envelopes +=
            ContactEnvelope(c_.identity, trans_id, ContactMode::kUpdate, contact.idText, new_name);
    }
    Send(DataSet(envelopes), kUpdateFile, WM_CONTACT_UPDATE_RESPONSE, "UPDATE_STATUS");
}

void CPhoneBookService::DeleteContact(const CAddrContact* contact) {
    if (contact == nullptr) {
        ShowError("NO_CONTACT_TO_DELETE");
        return;
    }
    if (!c_.view.AskYesNo(Text("DELETE_QUESTION") + contact->name + Text("QUESTION_SIGN"))) {
        return;
    }
    pendingContact_ = contact->id;
    Send(ContactEnvelope(c_.identity, NewTransId(), ContactMode::kDelete, contact->idText, {}),
         kDeleteFile, WM_CONTACT_DELETE_RESPONSE, "DELETE_STATUS");
}

void CPhoneBookService::OnInsertResponse() {
    const auto text = LoadAnswer(kAddFile, true);
    if (!text) {
        return;
    }
    if (CheckAnswer(*text, kRequestContact, "ERROR_INSERT_CONTACT") != Check::kOk) {
        Ready();
        return;
    }
    const auto id_text = ReadElement(*text, "ContactID", kIdCapacity);
    // A ContactID that is missing, zero or not a plain positive number is a technical problem even
    // when the check passed.
    const auto id = id_text ? PositiveId(*id_text) : std::nullopt;
    if (!id) {
        ShowError("INSERT_CONTACT_TECH_PROBLEM");
        Ready();
        return;
    }
    // The new contact enters contacts_ before its number is added, so a failed phone step leaves
    // it there without phones.
    CAddrContact& contact = contacts_[*id];
    contact.name = pendingName_;
    contact.idText = *id_text;
    contact.id = *id;
    AddPhone(*id, pendingNumber_);
}

void CPhoneBookService::OnAddPhoneResponse() {
    const auto text = LoadAnswer(kAddFile, true);
    if (!text) {
        return;
    }
    const auto section = ReturnSection(*text, 0);
    // The answer is a DataSet, so the check reads Return_0; a missing section falls back to the
    // whole text.
    if (CheckAnswer(section.value_or(*text), kRequestContactPhone, "ADD_PHONE_ERROR") !=
        Check::kOk) {
        Ready();
        return;
    }
    const auto it = contacts_.find(pendingContact_);
    if (it != contacts_.end()) {
        const std::string phone_id =
            ReadElement(section.value_or(*text), "CONTACT_PHONE_LIST_ID", kIdCapacity).value_or("");
        // The new phone is recorded only while the contact is still in the list, with type "5" as
        // sent; the view is refreshed either way.
        it->second.phones.push_back({pendingNumber_, "5", phone_id});
    }
    c_.view.ShowContacts(contacts_, pendingContact_);
    Ready();
}

void CPhoneBookService::OnRetrieveResponse() {
    const auto text = LoadAnswer(kRetrieveFile, false);
    if (!text) {
        return;
    }
    if (CheckAnswer(*text, kRequestContactRetrieve, "ERROR_RETRIEVE_CONTACTS") != Check::kOk) {
        Ready();
        return;
    }
    ContactList retrieved;
    ReadRetrievedContacts(*text, retrieved);
    contacts_ = std::move(retrieved);
    c_.view.ShowContacts(contacts_, 0);
    Ready();
}

void CPhoneBookService::OnDeleteResponse() {
    const auto text = LoadAnswer(kDeleteFile, false);
    if (!text) {
        return;
    }
    if (CheckAnswer(*text, kRequestContact, "ERROR_DELETE_CONTACTS") == Check::kOk) {
        // Only a passing check removes the contact; otherwise the list is kept.
        contacts_.erase(pendingContact_);
        c_.view.ShowContacts(contacts_, 0);
    }
    Ready();
}

void CPhoneBookService::OnUpdateResponse() {
    const auto text = LoadAnswer(kUpdateFile, false);
    if (!text) {
        return;
    }
    // The parts are answered in body order: the number first, then the name.
    int part = 0;
    // part advances on each call, so a name-only update reads its answer from Return_0.
    auto check_part = [&](const char* request_id, const char* error) {
        const auto section = ReturnSection(*text, part++);
        if (!section) {
            ShowError(error);
            return false;
        }
        return CheckAnswer(*section, request_id, error) == Check::kOk;
    };
    // The && skips the check for parts not sent, so their flags stay false and their values are
    // not applied.
    const bool number_ok =
        pendingNumberChange_ && check_part(kRequestContactPhone, "UPDATE_PHONE_NUMBER_ERROR");
    const bool name_ok = pendingNameChange_ && check_part(kRequestContact, "UPDATE_NAME_ERROR");
    const auto it = contacts_.find(pendingContact_);
    if (it != contacts_.end()) {
        if (number_ok) {
            auto& phones = it->second.phones;
            // A contact without phones gets the new number as a phone with an empty list id.
            if (phones.empty()) {
                phones.push_back({pendingNumber_, "5", {}});
            } else {
                phones.front().number = pendingNumber_;
            }
        }
        if (name_ok) {
            it->second.name = pendingName_;
        }
        // The view refreshes only if some part succeeded; a contact no longer in the list changes
        // nothing.
        if (number_ok || name_ok) {
            c_.view.ShowContacts(contacts_, pendingContact_);
        }
    }
    Ready();
}

}  // namespace orvane::services
