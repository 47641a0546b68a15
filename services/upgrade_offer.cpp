/*
 * Handles the login answer's upgrade offer, whose data is a ";"-separated list. Its items feed the
 * hand-over file for the upgrade program and the what's-new text of the dialog. ApplyUpgradeOffer
 * writes that file and shows the dialog. On acceptance it starts the program and posts a close to
 * the main window, and it maps the dialog's result to the continue, close or refused codes.
 */
#include "services/upgrade_offer.h"

#include <fstream>
#include <vector>

#include "services/service_messages.h"
#include "skin/messages_map.h"

namespace orvane::services {
namespace {

constexpr size_t kMaxItems = 6;

// Splits at ";" into at most six items; the sixth ends at its own ";" and anything after it is
// dropped. Example: "a;b;" gives "a", "b" and an empty third item.
std::vector<std::string> Items(const std::string& data) {
    std::vector<std::string> items;
    size_t at = 0;
    while (items.size() < kMaxItems) {
        const size_t end = data.find(';', at);
        items.push_back(data.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    return items;
}

}  // namespace

std::string UpgradeHandOverLine(const std::string& data) {
    std::vector<std::string> items = Items(data);
    std::string line;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            line += ' ';
        }
        // The fourth item (index 3) is left out, but its separating space stays, so "a;b;c;d;e"
        // becomes "a b c  e" with two spaces.
        if (i != 3) {
            line += items[i];
        }
    }
    return line;
}

std::string UpgradeWhatsNew(const std::string& data) {
    const std::vector<std::string> items = Items(data);
    // With fewer than six items there is no what's-new text.
    return items.size() == kMaxItems ? items[5] : std::string();
}

bool WriteUpgradeHandOver(const std::filesystem::path& file, const std::string& data) {
    auto& texts = skin::CMessagesMap::Instance();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // After the offer line come the title, message and cancel-button texts from the skin's message
    // map, one per line.
    out << "\xEF\xBB\xBF" << UpgradeHandOverLine(data) << "\n"
        << texts.GetText("AUTO_UPGRADE_TITEL_WINDOW") << "\n"
        << texts.GetText("AUTO_UPGRADE_TEXT_WINDOW_MESS") << "\n"
        << texts.GetText("AUTO_UPGRADE_CANCEL_BUTTON") << "\n";
    out.close();
    // The stream state after close reports whether any write or the close itself failed.
    return static_cast<bool>(out);
}

int ApplyUpgradeOffer(const UpgradeContext& context, int type, const std::string& data) {
    // Type 0 or empty data means no offer, and the login goes on.
    if (type == 0 || data.empty()) {
        return kUpgradeContinue;
    }
    // Type 1 is an optional offer; any other nonzero type is treated as mandatory.
    const bool optional = type == 1;
    WriteUpgradeHandOver(context.skinsFolder / kUpgradeHandOverFile, data);
    const int result = context.view.ShowUpgradeDialog(optional, UpgradeWhatsNew(data));
    if (result == 1) {
        // The client closes whether or not the program could be started.
        context.runner.Start({(context.skinsFolder / kUpgradeProgram).string()});
        if (context.mainWindow != nullptr) {
            platform::post(context.mainWindow, WM_CLOSE, 0, 0);
        }
        return kUpgradeClose;
    }
    // Closing the dialog without choosing continues an optional offer and refuses a mandatory one;
    // other results pass through unchanged.
    if (result == kUpgradeDialogClosed) {
        return optional ? kUpgradeContinue : kUpgradeMandatoryRefused;
    }
    return result;
}

}  // namespace orvane::services
