#pragma once
// The upgrade offer of the login answer: the hand-over file for the upgrade program, the
// upgrade dialog and starting the program.

#include <filesystem>
#include <string>

#include "platform/message_target.h"
#include "platform/process_runner.h"
#include "services/content_view.h"

namespace orvane::services {

inline constexpr const char* kUpgradeHandOverFile = "temp.txt";
inline constexpr const char* kUpgradeProgram = "Rendle.exe";
// Posted with the what's-new text: the main window opens it in the browser window.
inline constexpr uint32_t WM_SHOW_WHATS_NEW = 1074;

// Results of ApplyUpgradeOffer.
inline constexpr int kUpgradeContinue = 2;
inline constexpr int kUpgradeClose = 1;
inline constexpr int kUpgradeMandatoryRefused = 101;
// The dialog's result when closed without choosing.
inline constexpr int kUpgradeDialogClosed = 100;

struct UpgradeContext {
    std::filesystem::path skinsFolder;  // where temp.txt is written and the program lives
    platform::ProcessRunner& runner;
    platform::MessageTarget* mainWindow;  // gets the close request
    UpgradeView& view;
};

// The hand-over file's first line: the items joined with single spaces, the fourth empty.
std::string UpgradeHandOverLine(const std::string& data);
// The sixth item of the offer: the what's-new text.
std::string UpgradeWhatsNew(const std::string& data);
// Writes the hand-over file: UTF-8 with a byte-order mark, four lines.
bool WriteUpgradeHandOver(const std::filesystem::path& file, const std::string& data);

// type: UpgradeType (0 for a missing one: no offer); data: UpgradeData (empty when missing).
// The main window's ServiceView::ApplyUpgradeOffer calls this.
int ApplyUpgradeOffer(const UpgradeContext& context, int type, const std::string& data);

}  // namespace orvane::services
