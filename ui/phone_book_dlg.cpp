/*
 * A window that lists the user's contacts from a phone-book service in a two-column skinned list
 * and sends new, change, delete and retrieve requests to that service. A request runs through
 * Start, which sets starting_ only while it is being sent; the service's status text then marks
 * busy_, and the ready status clears it. Replies arrive as window messages, which are passed to
 * the service's handlers, and the service answers through the view methods (status, messages,
 * yes/no questions and the contact list). Rows map to contact ids through rowIds_, and shown_
 * holds a copy of the contacts, so a selected row resolves to a contact. Dialling checks the first
 * number and hands it to the main window's callback.
 */
#include "ui/phone_book_dlg.h"

#include <QTreeWidgetItem>
#include <algorithm>

#include "services/service_messages.h"
#include "skin/widgets/skin_images.h"
#include "skin/widgets/skin_list_ctrl.h"
#include "ui/contact_details_dlg.h"
#include "ui/language_text.h"

namespace orvane::ui {
namespace {

// The two shares add up to 0.998 of the viewport width. For example, a 500 px viewport gives 234
// px for names and 265 px for phones.
constexpr double kNameColumnShare = 0.468;
constexpr double kPhoneColumnShare = 0.53;
// Both timers use this 500 ms interval.
constexpr int kTimerIntervalMs = 500;

// A contact with no phones yields an empty string.
std::string FirstNumber(const services::CAddrContact& contact) {
    return contact.phones.empty() ? std::string() : contact.phones.front().number;
}

// Accepts only the ASCII digits 0–9, so "+44 20" or "555-1234" fails. An empty string passes,
// which is why OnDial checks for empty text first.
bool DigitsOnly(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Without a message-box service, the window makes its own and uses it. This means config_.boxes is
// never null after construction, which matters because ShowMessage and the details dialog use it.
CPhoneBookDlg::CPhoneBookDlg(skin::CSkinDialog* main_window, Config config)
    : CSkinDialog(main_window, nullptr), config_(std::move(config)) {
    SetSkinFileName("phonebook_skin.ini");
    SetUnpackSkin(false);
    if (config_.boxes == nullptr) {
        ownBoxes_ = std::make_unique<platform::QtMessageBox>(this);
        config_.boxes = ownBoxes_.get();
    }
    SetMessageBoxService(config_.boxes);
}

CPhoneBookDlg::~CPhoneBookDlg() {
    // Stops both timers that OnControlsInfo may have started.
    KillTimer(kRepaintTimer);
    KillTimer(kSecondTimer);
}

// The skin folder and container are taken from the main window when there is one. If InitSkin
// fails, no contacts are requested. Retrieval runs through Start, so the window reports busy until
// the ready status arrives.
bool CPhoneBookDlg::OnInitDialog() {
    if (MainWindow() != nullptr) {
        SetSkinFolder(MainWindow()->SkinFolder());
        SetSkinContainerPath(MainWindow()->SkinFolder() / "skin.sk");
    }
    if (!InitSkin()) {
        return false;
    }
    setWindowTitle(QLanguageText("PHONEBOOK_TITLE"));
    if (service_ != nullptr) {
        Start(Busy::kRetrieving, [this] { service_->RetrieveContacts(); });
    }
    return true;
}

// Called once for each skin control. Control 3 starts the second timer, and control 1 builds the
// list. Every other number is ignored once the timer check has run.
void CPhoneBookDlg::OnControlsInfo(int number, std::string, std::string, std::string, std::string,
                                   std::string, std::string, skin::SkinRect rect, std::string,
                                   std::string) {
    if (number == 3) {
        SetTimer(kSecondTimer, kTimerIntervalMs);
    }
    if (number != 1) {
        return;
    }
    list_ = std::make_unique<skin::CSkinListCtrl>(this);
    list_->setGeometry(skin::ToQRect(rect));
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setRootIsDecorated(false);
    list_->header()->setStretchLastSection(false);
    list_->Header()->LoadBitmaps(SkinFolder());
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, QColor(0x8B, 0x89, 0x89));
    list_->setPalette(palette);
    list_->SetTextColor(QColor(0xDE, 0xDE, 0xDE));
    QFont font("Verdana");
    font.setPixelSize(16);
    list_->setFont(font);
    const QString name = QLanguageText("NAME_GRID_LABEL");
    const QString phone = QLanguageText("PHONE_GRID_LABEL");
    list_->setColumnCount(2);
    list_->setHeaderLabels(config_.nameColumnFirst ? QStringList{name, phone}
                                                   : QStringList{phone, name});
    // The column widths are worked out from the viewport's width at the moment the list is built.
    const int width = list_->viewport()->width();
    const int name_width = static_cast<int>(width * kNameColumnShare);
    const int phone_width = static_cast<int>(width * kPhoneColumnShare);
    list_->setColumnWidth(0, config_.nameColumnFirst ? name_width : phone_width);
    list_->setColumnWidth(1, config_.nameColumnFirst ? phone_width : name_width);
    list_->show();
    if (service_ != nullptr) {
        // The list starts with whatever contacts the service already holds. The 0 keeps any
        // current selection, and a new list has none.
        ShowContacts(service_->Contacts(), 0);
    }
    SetTimer(kRepaintTimer, kTimerIntervalMs);
}

// Every timer id is also passed to the base class. The repaint timer only redraws the list.
int CPhoneBookDlg::OnTimerHook(int id) {
    if (id == kRepaintTimer && list_) {
        list_->viewport()->update();
    }
    return CSkinDialog::OnTimerHook(id);
}

// Without a service, every message goes to the base class. Each contact reply is handed to the
// matching service handler and returns 0.
long CPhoneBookDlg::HandleMessage(uint32_t msg, skin::WPARAM w, skin::LPARAM l) {
    if (service_ == nullptr) {
        return CSkinDialog::HandleMessage(msg, w, l);
    }
    switch (msg) {
        case services::WM_CONTACT_ADD_RESPONSE:
            service_->OnInsertResponse();
            return 0;
        case services::WM_CONTACT_ADD_PHONE_RESPONSE:
            service_->OnAddPhoneResponse();
            return 0;
        case services::WM_CONTACT_RETRIEVE_RESPONSE:
            service_->OnRetrieveResponse();
            return 0;
        case services::WM_CONTACT_DELETE_RESPONSE:
            service_->OnDeleteResponse();
            return 0;
        case services::WM_CONTACT_UPDATE_RESPONSE:
            service_->OnUpdateResponse();
            return 0;
        default:
            return CSkinDialog::HandleMessage(msg, w, l);
    }
}

// Unknown button numbers are ignored.
void CPhoneBookDlg::OnSkinButton(int number, int, int) {
    switch (number) {
        case kButtonClose:
            close();
            return;
        case kButtonNew:
            OnNew();
            return;
        case kButtonChange:
            OnChange();
            return;
        case kButtonDelete:
            OnDelete();
            return;
        case kButtonDial:
            OnDial();
            return;
        case kButtonMinimise:
            showMinimized();
            return;
        default:
            return;
    }
}

// Shows the error for the running request and returns true. When nothing is running, it returns
// false and shows nothing.
bool CPhoneBookDlg::RefusedWhileBusy() {
    const char* key = nullptr;
    switch (busy_) {
        case Busy::kRetrieving:
            key = "IN_RETRIEVE_PROCESS_ERROR";
            break;
        case Busy::kInserting:
            key = "IN_INSERT_PROCESS_ERROR";
            break;
        case Busy::kUpdating:
            key = "IN_UPDATE_PROCESS_ERROR";
            break;
        case Busy::kDeleting:
            key = "IN_DELETE_PROCESS_ERROR";
            break;
        case Busy::kNone:
            return false;
    }
    ShowError(key);
    return true;
}

// An out-of-range row or a missing list is ignored. Clearing first leaves exactly one row
// selected.
void CPhoneBookDlg::SelectRow(int row) {
    if (list_ && row >= 0 && row < list_->topLevelItemCount()) {
        list_->clearSelection();
        list_->topLevelItem(row)->setSelected(true);
        list_->setCurrentItem(list_->topLevelItem(row));
    }
}

// Returns the contact of the first selected row. Rows and rowIds_ are filled together in
// ShowContacts, so the row index matches. If the id is no longer in shown_, the result is null.
// The pointer refers into shown_ and lasts only until the next ShowContacts.
const services::CAddrContact* CPhoneBookDlg::SelectedContact() const {
    if (!list_) {
        return nullptr;
    }
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        if (list_->topLevelItem(row)->isSelected()) {
            const auto found = shown_.find(rowIds_.at(static_cast<std::size_t>(row)));
            return found == shown_.end() ? nullptr : &found->second;
        }
    }
    return nullptr;
}

void CPhoneBookDlg::OnNew() {
    if (RefusedWhileBusy()) {
        return;
    }
    OpenDetails(nullptr);
}

void CPhoneBookDlg::OnChange() {
    if (RefusedWhileBusy()) {
        return;
    }
    const services::CAddrContact* contact = SelectedContact();
    if (contact == nullptr) {
        ShowError("NO_CONTACT_TO_UPDATE");
        return;
    }
    OpenDetails(contact);
}

// Unlike change and dial, a missing selection or a missing service returns without any message.
void CPhoneBookDlg::OnDelete() {
    if (RefusedWhileBusy()) {
        return;
    }
    const services::CAddrContact* contact = SelectedContact();
    if (contact == nullptr || service_ == nullptr) {
        return;
    }
    Start(Busy::kDeleting, [this, contact] { service_->DeleteContact(contact); });
}

// Dialling is not refused while busy. It fails with a message when no contact is selected, when
// the first number is empty, or when the number has anything other than digits.
void CPhoneBookDlg::OnDial() {
    const services::CAddrContact* contact = SelectedContact();
    if (contact == nullptr) {
        ShowError("NO_CONTACT_TO_DIAL");
        return;
    }
    const std::string number = FirstNumber(*contact);
    if (number.empty()) {
        ShowError("HOME_PHONE_EMPTY");
        return;
    }
    if (!DigitsOnly(number)) {
        ShowError("HOME_PHONE_NOT_NUMERIC");
        return;
    }
    if (config_.dial) {
        config_.dial(number);
    }
}

// An open details dialog is brought forward, and the contact passed in is then ignored. A new
// contact uses id 0. The callback passes an empty string for any field the user did not change. If
// the details dialog fails to initialise, it is dropped.
void CPhoneBookDlg::OpenDetails(const services::CAddrContact* contact) {
    // A dialog the user has closed is discarded; an open one is brought forward instead.
    if (details_ && !details_->isVisible()) {
        details_.reset();
    }
    if (!details_) {
        const bool is_new = contact == nullptr;
        const long id = is_new ? 0 : contact->id;
        details_ = std::make_unique<CContactDetailsDlg>(
            config_.languageFile, MainWindow(),
            is_new ? CContactDetailsDlg::Mode::kNew : CContactDetailsDlg::Mode::kChange,
            is_new ? std::string() : contact->name, is_new ? std::string() : FirstNumber(*contact),
            [this, id, is_new](const CContactDetailsDlg::Result& result) {
                OnDetailsOk(id, is_new, result.nameChanged ? result.name : std::string(),
                            result.numberChanged ? result.number : std::string());
            });
        if (MainWindow() == nullptr) {
            details_->SetSkinFolder(SkinFolder());
            details_->SetSkinContainerPath(SkinFolder() / "skin.sk");
        }
        details_->SetMessageBoxService(config_.boxes);
        if (!details_->OnInitDialog()) {
            details_.reset();
            return;
        }
    }
    details_->show();
    details_->raise();
    details_->activateWindow();
}

// For a change, the contact is looked up again by id, because the list may have been refreshed
// since the dialog opened. The contact is copied so that the request does not depend on shown_.
void CPhoneBookDlg::OnDetailsOk(long contact_id, bool is_new, const std::string& name,
                                const std::string& number) {
    if (service_ == nullptr || (name.empty() && number.empty())) {
        return;  // nothing changed: nothing is sent
    }
    if (is_new) {
        // Capturing by reference is fine because Start runs the request before returning.
        Start(Busy::kInserting, [&] { service_->InsertContact(name, number); });
        return;
    }
    const auto found = shown_.find(contact_id);
    if (found == shown_.end()) {
        return;  // deleted meanwhile
    }
    const services::CAddrContact contact = found->second;
    Start(Busy::kUpdating, [&] { service_->UpdateContact(contact, name, number); });
}

// starting_ holds the request's kind only while request() runs. A status set during the call marks
// busy_, so for example Start(kDeleting) followed by a sending status makes busy_ kDeleting until
// the ready text arrives.
void CPhoneBookDlg::Start(Busy busy, const std::function<void()>& request) {
    starting_ = busy;
    request();
    starting_ = Busy::kNone;
}

// ---- PhoneBookView ----

void CPhoneBookDlg::SetStatusText(const std::string& text) {
    // Every request announces itself with its status when sent and ends with the ready status.
    if (text == LanguageText("READY_STATUS")) {
        busy_ = Busy::kNone;
    } else if (starting_ != Busy::kNone) {
        // A status that is set outside Start, and is not the ready text, leaves busy_ unchanged.
        busy_ = starting_;
    }
    SetLabelText("STATUS_LABEL", QString::fromStdString(text));
}

// Only the error icon maps to an error box, and every other icon gets the information icon.
void CPhoneBookDlg::ShowMessage(const std::string& text, services::MessageIcon icon) {
    config_.boxes->show({LanguageText("APP_NAME"), text,
                         icon == services::MessageIcon::kError
                             ? platform::MessageBoxIcon::Error
                             : platform::MessageBoxIcon::Information});
}

bool CPhoneBookDlg::AskYesNo(const std::string& text) {
    // Without a callback, the answer is always No.
    return config_.askYesNo && config_.askYesNo(text);
}

// A selected value of 0 keeps the current selection by id. A selected id that is not in the list
// selects nothing. The list and rowIds_ are rebuilt together in the order of the contact list.
void CPhoneBookDlg::ShowContacts(const services::ContactList& contacts, long selected) {
    if (!list_) {
        return;
    }
    const int name_column = config_.nameColumnFirst ? 0 : 1;
    const int phone_column = 1 - name_column;
    if (selected == 0) {
        const services::CAddrContact* current = SelectedContact();
        selected = current != nullptr ? current->id : 0;
    }
    list_->clear();
    rowIds_.clear();
    shown_ = contacts;
    for (const auto& [id, contact] : shown_) {
        auto* item = new QTreeWidgetItem();
        item->setText(name_column, QString::fromStdString(contact.name));
        item->setText(phone_column, QString::fromStdString(FirstNumber(contact)));
        list_->addTopLevelItem(item);
        rowIds_.push_back(id);
        // Only the selected flag is set here, and the current item is left as Qt leaves it after
        // the clear.
        if (id == selected && selected != 0) {
            item->setSelected(true);
        }
    }
}

}  // namespace orvane::ui
