#pragma once
// CPhoneBookDlg: the user's contacts kept by the service. New, change and delete are refused
// while a request is running; dialling hands a digits-only number to the main window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/qt/qt_message_box.h"
#include "services/content_view.h"
#include "services/phone_book_service.h"
#include "skin/widgets/skin_dialog.h"

namespace orvane::skin {
class CSkinListCtrl;
}

namespace orvane::ui {

class CContactDetailsDlg;

class CPhoneBookDlg final : public skin::CSkinDialog, public services::PhoneBookView {
  public:
    enum class Busy { kNone, kRetrieving, kInserting, kUpdating, kDeleting };
    enum Button : int {
        kButtonClose = 1,
        kButtonNew = 2,
        kButtonChange = 3,
        kButtonDelete = 4,
        kButtonDial = 5,
        kButtonMinimise = 6,
    };
    static constexpr int kRepaintTimer = 10001;
    static constexpr int kSecondTimer = 10002;

    struct Config {
        std::string languageFile;
        bool nameColumnFirst = false;  // the main window's display order 1
        std::function<void(const std::string& number)> dial;
        std::function<bool(const std::string& text)> askYesNo;  // Yes/No box, APP_NAME caption
        platform::MessageBoxService* boxes = nullptr;           // the messages of this window
    };

    CPhoneBookDlg(skin::CSkinDialog* main_window, Config config);
    ~CPhoneBookDlg() override;

    // The service must be built on this window (view and message target) and outlive it.
    void SetService(services::CPhoneBookService* service) { service_ = service; }
    // Loads the skin and retrieves the contacts.
    bool OnInitDialog();

    void OnNew();
    void OnChange();
    void OnDelete();
    void OnDial();

    Busy BusyState() const { return busy_; }
    skin::CSkinListCtrl* List() const { return list_.get(); }
    CContactDetailsDlg* DetailsDialog() const { return details_.get(); }
    void SelectRow(int row);

    // ---- CSkinDialog ----
    void OnSkinButton(int number, int left, int bottom) override;
    void OnControlsInfo(int number, std::string a, std::string b, std::string c, std::string e,
                        std::string d, std::string f, skin::SkinRect rect, std::string g,
                        std::string h) override;
    int OnTimerHook(int id) override;
    long HandleMessage(uint32_t msg, skin::WPARAM w, skin::LPARAM l) override;
    std::string GetLanguageFileName() const override { return config_.languageFile; }

    // ---- PhoneBookView ----
    void SetStatusText(const std::string& text) override;
    void ShowMessage(const std::string& text, services::MessageIcon icon) override;
    bool AskYesNo(const std::string& text) override;
    void ShowContacts(const services::ContactList& contacts, long selected) override;

  private:
    // Shows the busy message and returns true while a request runs.
    bool RefusedWhileBusy();
    // The contact of the first selected row; null with none.
    const services::CAddrContact* SelectedContact() const;
    void OpenDetails(const services::CAddrContact* contact);
    void OnDetailsOk(long contact_id, bool is_new, const std::string& name,
                     const std::string& number);
    // Runs a service request that marks the window busy with `busy` once it is sent.
    void Start(Busy busy, const std::function<void()>& request);

    Config config_;
    std::unique_ptr<platform::QtMessageBox> ownBoxes_;
    services::CPhoneBookService* service_ = nullptr;
    std::unique_ptr<skin::CSkinListCtrl> list_;
    std::unique_ptr<CContactDetailsDlg> details_;
    services::ContactList shown_;  // what the list shows, by the service's ids
    std::vector<long> rowIds_;
    Busy busy_ = Busy::kNone;
    Busy starting_ = Busy::kNone;
};

}  // namespace orvane::ui
