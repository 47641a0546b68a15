#pragma once
// What the phone book, upgrade, promotion and content handling show and ask for. The dialogs
// and the main window implement these; the console and the tests bring their own.

#include <map>
#include <string>
#include <vector>

#include "services/service_view.h"

namespace orvane::services {

struct CAddrContact;

// The phone book dialog.
class PhoneBookView {
  public:
    virtual ~PhoneBookView() = default;
    // The STATUS_LABEL text.
    virtual void SetStatusText(const std::string& text) = 0;
    // A message box with the caption of "APP_NAME".
    virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;
    // A Yes/No question with the caption of "APP_NAME"; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // Shows the local list again, with the contact of that id selected (0: keep the selection).
    virtual void ShowContacts(const std::map<long, CAddrContact>& contacts, long selected) = 0;
};

// The upgrade dialog.
class UpgradeView {
  public:
    virtual ~UpgradeView() = default;
    // Shows CUpgradeDlg modally: the No button only for an optional upgrade, the what's-new
    // button only for a non-empty text. Returns the dialog's result (1: Yes).
    virtual int ShowUpgradeDialog(bool optional, const std::string& whats_new) = 0;
};

// Placement and size of the browser window.
struct BrowserPlacement {
    int x = 0;
    int y = 0;
    int width = 500;
    int height = 400;
};

// The embedded browser window.
class BrowserView {
  public:
    virtual ~BrowserView() = default;
    virtual void OpenBrowser(const std::string& address, const std::string& title,
                             const BrowserPlacement& placement) = 0;
};

// Timings of the notification window, in milliseconds.
struct NotificationTimes {
    int appearMs = 500;
    int showMs = 6000;
    int disappearMs = 500;
};

// The main window's side of content downloads: tray tip, notification window, ring tones.
class ContentView {
  public:
    virtual ~ContentView() = default;
    virtual void SetTrayTip(const std::string& text) = 0;
    // The notification window near the taskbar, one entry per line.
    virtual void ShowNotification(const std::vector<std::string>& lines,
                                  const NotificationTimes& times) = 0;
    // Called every 50 ms while the sibling tool runs: dispatch window messages, repaint.
    virtual void KeepResponsive() = 0;
    // Rebuilds the ring tone lists and returns the new tone's index in the combined list
    // (negative when it is not in the list).
    virtual int RebuildRingToneLists(const std::string& new_tone) = 0;
    // The stored ring tone selection `rt`, and storing a new one.
    virtual int StoredRingTone() = 0;
    virtual void StoreRingTone(int index) = 0;
};

// The per-user ring-tone file: every downloaded ring tone is appended to it.
class RingToneStore {
  public:
    virtual ~RingToneStore() = default;
    virtual void AppendRingTone(const std::string& path) = 0;
};

}  // namespace orvane::services
