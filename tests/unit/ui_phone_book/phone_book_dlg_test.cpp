/*
 * Tests the phone book dialog against a real phone book service whose address is a port where
 * nothing answers, so each request the dialog starts stays running until the test calls Ready().
 * Ready() plays the service's end of a request by setting the status text, and the busy state then
 * returns to kNone. Most message texts map to their own keys, so the boxes recorded in boxes_ can
 * be compared by key through LastBox(). The tests fill the list through ShowContacts and cover
 * refusals while a request runs, the details dialog's checks, and the checks made before dialling.
 */
#include "ui/phone_book_dlg.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTreeWidgetItem>

#include "services/auto_upgrade.h"
#include "services/phone_book_service.h"
#include "skin/widgets/skin_list_ctrl.h"
#include "ui/contact_details_dlg.h"
#include "unit/ui/ui_fixture.h"

namespace orvane::ui {
namespace {

using Busy = CPhoneBookDlg::Busy;

// Folder under the build tree where the list test keeps its rendered picture of the dialog.
const std::filesystem::path kScreenshots =
    std::filesystem::path(ORVANE_BINARY_DIR) / "ui-screenshots";

// The id is also stored as text. An empty number leaves phones empty, which is how Cid in
// ShowThree() gets no phone and the dial test gets HOME_PHONE_EMPTY.
services::CAddrContact Contact(long id, std::string name, std::string number) {
    services::CAddrContact contact;
    contact.id = id;
    contact.idText = std::to_string(id);
    contact.name = std::move(name);
    if (!number.empty()) {
        contact.phones.push_back({std::move(number), "5", "p" + std::to_string(id)});
    }
    return contact;
}

class PhoneBookDialogTest : public test::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // When the base fixture skips, no dialog is made, so nothing below may run.
        if (IsSkipped()) {
            return;
        }
        auto& texts = skin::CMessagesMap::Instance();
        // READY_STATUS gets the same text that Ready() later sets.
        texts.SetText("READY_STATUS", "Ready");
        texts.SetText("NAME_GRID_LABEL", "Name");
        texts.SetText("PHONE_GRID_LABEL", "Phone number");
        // The remaining keys map to themselves, so a shown box can be compared directly with its
        // key.
        for (const char* key :
             {"RETRIEVE_STATUS", "INSERT_STATUS", "UPDATE_STATUS", "DELETE_STATUS",
              "IN_RETRIEVE_PROCESS_ERROR", "IN_INSERT_PROCESS_ERROR", "IN_UPDATE_PROCESS_ERROR",
              "IN_DELETE_PROCESS_ERROR", "NO_CONTACT_TO_UPDATE", "NO_CONTACT_TO_DIAL",
              "HOME_PHONE_EMPTY", "HOME_PHONE_NOT_NUMERIC", "NAME_EMPTY", "PHONE_NUMBER_EMPTY",
              "DELETE_QUESTION", "NAME_GRID_LABEL", "PHONE_GRID_LABEL"}) {
            texts.SetText(key, key);
        }
        // The dial callback only records numbers in dialled_, so dialling is checked without a
        // phone. The second callback answers true for any string, and boxes_ records every message
        // box.
        CPhoneBookDlg::Config config{"language.leg", true,
                                     [this](const std::string& n) { dialled_.push_back(n); },
                                     [](const std::string&) { return true; }, &boxes_};
        dialog_ = std::make_unique<CPhoneBookDlg>(main_.get(), std::move(config));
        services::TransferConfig transfer_config;
        // The service takes the transfer object by reference, so it must be created first and must
        // outlive the service.
        transfer_ = std::make_unique<services::CAutoUpgrade>(transfer_config);
        // Nothing listens on the discard port: requests stay pending or fail, never answer.
        service_ = std::make_unique<services::CPhoneBookService>(
            services::CPhoneBookService::Context{{"1001", "agent"},
                                                 "http://127.0.0.1:9/xml",
                                                 *transfer_,
                                                 nullptr,
                                                 *dialog_,
                                                 tmp_.path()});
        // The service must be attached before OnInitDialog, because opening the dialog starts the
        // first retrieve, as the first test shows.
        dialog_->SetService(service_.get());
        ASSERT_TRUE(dialog_->OnInitDialog());
    }
    // The service's end of every request.
    void Ready() { dialog_->SetStatusText("Ready"); }
    void ShowThree() {
        // Rows come out in id order: Ann is row 0, Bob (a non-numeric number) is row 1, and Cid
        // (no number) is row 2.
        dialog_->ShowContacts({{1, Contact(1, "Ann", "4930123")},
                               {2, Contact(2, "Bob", "*100#")},
                               {3, Contact(3, "Cid", "")}},
                              0);
    }
    // Returns an empty string when no box has been shown yet.
    std::string LastBox() const { return boxes_.shown().empty() ? "" : boxes_.shown().back().text; }
    std::size_t Boxes() const { return boxes_.shown().size(); }

    std::vector<std::string> dialled_;
    std::unique_ptr<CPhoneBookDlg> dialog_;
    std::unique_ptr<services::CAutoUpgrade> transfer_;
    std::unique_ptr<services::CPhoneBookService> service_;
};

// The retrieve started by OnInitDialog is still pending here. New, change and delete are all
// refused, but dialling still goes through.
TEST_F(PhoneBookDialogTest, OpeningRetrievesAndRefusesChangesUntilTheAnswer) {
    EXPECT_EQ(dialog_->BusyState(), Busy::kRetrieving);
    ShowThree();
    dialog_->SelectRow(0);
    dialog_->OnNew();
    EXPECT_EQ(LastBox(), "IN_RETRIEVE_PROCESS_ERROR");
    dialog_->OnChange();
    dialog_->OnDelete();
    // One box each from OnNew, OnChange and OnDelete, and no details dialog was opened by any of
    // them.
    EXPECT_EQ(Boxes(), 3u);
    EXPECT_EQ(dialog_->DetailsDialog(), nullptr);
    // Dialling is not blocked.
    dialog_->OnDial();
    EXPECT_EQ(dialled_, std::vector<std::string>{"4930123"});
    Ready();
    EXPECT_EQ(dialog_->BusyState(), Busy::kNone);
}

// Each operation is started, then repeated while it is still pending. Ready() between steps ends
// the previous request so the next one can start.
TEST_F(PhoneBookDialogTest, EachRunningRequestRefusesWithItsOwnMessage) {
    Ready();
    ShowThree();

    dialog_->OnNew();
    ASSERT_NE(dialog_->DetailsDialog(), nullptr);
    // Surrounding spaces and a tab are accepted; the unchanged-contact test shows that names are
    // compared after trimming.
    dialog_->DetailsDialog()->NameField().setText("  Dee\t");
    dialog_->DetailsDialog()->NumberField().setText("555");
    ASSERT_TRUE(dialog_->DetailsDialog()->OnOk());
    EXPECT_EQ(dialog_->BusyState(), Busy::kInserting);
    dialog_->OnNew();
    EXPECT_EQ(LastBox(), "IN_INSERT_PROCESS_ERROR");

    Ready();
    dialog_->SelectRow(0);
    dialog_->OnChange();
    ASSERT_NE(dialog_->DetailsDialog(), nullptr);
    EXPECT_EQ(dialog_->DetailsDialog()->NameField().text(), "Ann");
    dialog_->DetailsDialog()->NumberField().setText("4930999");
    ASSERT_TRUE(dialog_->DetailsDialog()->OnOk());
    EXPECT_EQ(dialog_->BusyState(), Busy::kUpdating);
    dialog_->OnChange();
    EXPECT_EQ(LastBox(), "IN_UPDATE_PROCESS_ERROR");

    Ready();
    dialog_->SelectRow(1);
    dialog_->OnDelete();
    EXPECT_EQ(dialog_->BusyState(), Busy::kDeleting);
    dialog_->OnDelete();
    EXPECT_EQ(LastBox(), "IN_DELETE_PROCESS_ERROR");
}

// Nothing is selected after ShowThree(), because no SelectRow call is made.
TEST_F(PhoneBookDialogTest, ChangeWithoutASelectedRowOpensNothing) {
    Ready();
    ShowThree();
    dialog_->OnChange();
    EXPECT_EQ(LastBox(), "NO_CONTACT_TO_UPDATE");
    EXPECT_EQ(dialog_->DetailsDialog(), nullptr);
}

// A refused OnOk returns false, keeps the details dialog visible, and starts no request.
TEST_F(PhoneBookDialogTest, DetailsRefuseBlankFieldsAndStayOpen) {
    Ready();
    dialog_->OnNew();
    CContactDetailsDlg& details = *dialog_->DetailsDialog();
    details.NameField().setText("   ");
    details.NumberField().setText("555");
    EXPECT_FALSE(details.OnOk());
    EXPECT_EQ(LastBox(), "NAME_EMPTY");
    details.NameField().setText("Eve");
    details.NumberField().setText("");
    EXPECT_FALSE(details.OnOk());
    EXPECT_EQ(LastBox(), "PHONE_NUMBER_EMPTY");
    EXPECT_TRUE(details.isVisible());
    EXPECT_EQ(dialog_->BusyState(), Busy::kNone);
}

// " Ann " with the stored number equals the stored contact once trimmed, so OnOk returns true and
// closes the dialog without starting an update.
TEST_F(PhoneBookDialogTest, UnchangedContactClosesWithoutARequest) {
    Ready();
    ShowThree();
    dialog_->SelectRow(0);
    dialog_->OnChange();
    CContactDetailsDlg& details = *dialog_->DetailsDialog();
    details.NameField().setText(" Ann ");
    ASSERT_TRUE(details.OnOk());
    EXPECT_FALSE(details.isVisible());
    EXPECT_EQ(dialog_->BusyState(), Busy::kNone);
}

TEST_F(PhoneBookDialogTest, DialRefusesMissingAndNonNumericNumbers) {
    Ready();
    ShowThree();
    struct Case {
        int row;
        const char* box;
    };
    // Row -1 selects nothing, row 1 holds "*100#", and row 2 has no phone at all.
    const Case cases[] = {
        {-1, "NO_CONTACT_TO_DIAL"}, {1, "HOME_PHONE_NOT_NUMERIC"}, {2, "HOME_PHONE_EMPTY"}};
    for (const auto& c : cases) {
        // Clearing first makes the row -1 case start from no selection, whatever the previous case
        // selected.
        dialog_->List()->clearSelection();
        dialog_->SelectRow(c.row);
        dialog_->OnDial();
        EXPECT_EQ(LastBox(), c.box) << c.row;
    }
    EXPECT_TRUE(dialled_.empty());
}

TEST_F(PhoneBookDialogTest, ListShowsNameFirstWhenAskedAndIsKeptAsAScreenshot) {
    Ready();
    ShowThree();
    ASSERT_EQ(dialog_->List()->topLevelItemCount(), 3);
    // Column 0 holds the name and column 1 the number.
    EXPECT_EQ(dialog_->List()->topLevelItem(0)->text(0), "Ann");
    EXPECT_EQ(dialog_->List()->topLevelItem(0)->text(1), "4930123");
    dialog_->SelectRow(0);
    // The dialog is rendered after show(), so the picture is the dialog as displayed, with row 0
    // selected.
    dialog_->show();
    QImage shot(dialog_->size(), QImage::Format_ARGB32);
    dialog_->render(&shot);
    std::filesystem::create_directories(kScreenshots);
    EXPECT_TRUE(shot.save(QString::fromStdString((kScreenshots / "phone_book.png").string())));
}

}  // namespace
}  // namespace orvane::ui
