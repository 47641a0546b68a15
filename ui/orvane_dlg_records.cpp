// The main window's local records: the call log written as calls end, the recent-numbers menu
// and file, the ring-tone file, and the call log window.
#include <QMenu>

#include "records/call_log_file.h"
#include "skin/widgets/color_edit.h"
#include "ui/call_log_dlg.h"
#include "ui/orvane_dlg.h"

namespace orvane::ui {

// A call counts as inbound only when its direction is 2. The cost facts are filled only when a
// call-cost object exists, and otherwise they keep CallFacts' defaults. The log line is stamped
// with the current time.
void COrvaneDlg::WriteCallLog() {
    const CallRecord& call = logic_->Record();
    records::CallFacts facts;
    facts.number = call.number;
    facts.inbound = call.direction == 2;
    facts.durationFormat = settings_->dialerSettings[app::kCallLogDurationFormat];
    if (callCost_) {
        facts.ticks = callCost_->CallTicks();
        facts.minLoggedTicks = callCost_->MinLoggedTicks();
        facts.rateKnown = callCost_->RateKnown();
        facts.ratePerMinute = callCost_->RatePerMinute();
        facts.currency = callCost_->Currency();
        facts.destination = callCost_->DestinationText();
    }
    records::CallLogFile({env_.folders.dataDir(), settings_->userId})
        .WriteCall(facts, std::time(nullptr));
}

void COrvaneDlg::AddRecentNumber(const std::string& number) {
    recentNumbers_.Add(number, previousNumber_);
}

// The path depends on the account user. When there is no path, WriteRecentNumbers and
// LoadRecentNumbers do nothing.
std::optional<std::filesystem::path> COrvaneDlg::RecentNumbersPath() const {
    return records::RecentNumbersFile(env_.folders.dataDir(), session_.accountUser);
}

void COrvaneDlg::WriteRecentNumbers() {
    if (const auto file = RecentNumbersPath()) {
        recentNumbers_.Save(*file);
    }
}

void COrvaneDlg::LoadRecentNumbers() {
    // The list is cleared first, so a missing file leaves it empty rather than keeping the
    // previous account's numbers.
    recentNumbers_.Clear();
    if (const auto file = RecentNumbersPath()) {
        recentNumbers_.Load(*file);
    }
}

// A new menu is built on every call, and replacing recentMenu_ destroys the previous one. Entry i
// sends command kRecentNumberFirstCommand + i, so the third number sends first + 2. A menu with no
// entries is never shown.
void COrvaneDlg::ShowRecentNumbersMenu() {
    recentMenu_ = std::make_unique<QMenu>(this);
    const auto& numbers = recentNumbers_.Numbers();
    for (size_t i = 0; i < numbers.size(); ++i) {
        const int command = records::kRecentNumberFirstCommand + static_cast<int>(i);
        recentMenu_->addAction(QString::fromStdString(numbers[i]), this,
                               [this, command] { OnMenuCommand(command); });
    }
    if (numbers.empty()) {
        return;
    }
    const QRect field = numberField_->geometry();
    // The menu opens at the bottom-left corner of the number field, mapped to screen coordinates.
    recentMenu_->popup(mapToGlobal(field.bottomLeft()));
}

// Accepts commands in the range [first, first + kMaxRecentNumbers). A command in that range is
// reported as handled even when no number is stored for it.
bool COrvaneDlg::RunRecentNumberCommand(int command) {
    if (command < records::kRecentNumberFirstCommand ||
        command >=
            records::kRecentNumberFirstCommand + static_cast<int>(records::kMaxRecentNumbers)) {
        return false;
    }
    // Fills the number field only: the user dials it.
    if (const auto number = recentNumbers_.NumberOfCommand(command)) {
        numberField_->setText(QString::fromStdString(*number));
    }
    return true;
}

// Refuses while a call is active or before the service has started. A window the user has closed
// is discarded and rebuilt. If InitSkin fails, nothing is kept, so the next call tries again.
void COrvaneDlg::OpenCallLog() {
    if (logic_->CallActive() || !logic_->ServiceStarted()) {
        return;
    }
    if (callLog_ && callLog_->IsClosed()) {
        callLog_.reset();
    }
    if (!callLog_) {
        auto dialog = std::make_unique<CCallLogDlg>(
            this, *settings_, CCallLogDlg::Config{env_.folders.dataDir(), languageFile_});
        dialog->SetSkinFolder(SkinFolder());
        dialog->SetSkinContainerPath(env_.folders.installedSkinDir() / "skin.sk");
        dialog->SetMessageBoxService(&env_.messageBoxes);
        if (!dialog->InitSkin()) {
            return;
        }
        callLog_ = std::move(dialog);
    }
    callLog_->show();
    callLog_->raise();
    callLog_->activateWindow();
}

}  // namespace orvane::ui
