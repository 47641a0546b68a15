// The main window's side of an upgrade offer: the upgrade dialog.
#include "platform/process_runner.h"
#include "services/upgrade_offer.h"
#include "ui/orvane_dlg.h"
#include "ui/upgrade_dlg.h"

namespace orvane::ui {

int COrvaneDlg::ApplyUpgradeOffer(int type, const std::string& data) {
    if (!upgradeView_) {
        upgradeView_ = std::make_unique<UpgradeDialogView>(languageFile_, this, &Messages());
    }
    platform::PosixProcessRunner runner;
    return services::ApplyUpgradeOffer({SkinFolder(), runner, &Messages(), *upgradeView_}, type,
                                       data);
}

}  // namespace orvane::ui
