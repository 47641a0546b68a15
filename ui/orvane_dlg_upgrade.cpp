// The main window's side of an upgrade offer: the upgrade dialog and its news page.
#include <QDesktopServices>
#include <QUrl>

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

void COrvaneDlg::ShowWhatsNew() {
    if (!upgradeView_) {
        return;
    }
    // The address comes from the provider's answer: only web pages are handed to the browser.
    const QUrl address(QString::fromStdString(upgradeView_->WhatsNew()).trimmed());
    if (address.isValid() && (address.scheme() == "http" || address.scheme() == "https")) {
        QDesktopServices::openUrl(address);
    }
}

}  // namespace orvane::ui
