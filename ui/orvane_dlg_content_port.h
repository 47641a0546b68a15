/*
 * Adapts the main window to the content download service. ContentPort reaches COrvaneDlg's private
 * members through its reference: it puts tips in the tray, shows notices in the taskbar notifier
 * and keeps the event loop running during downloads. It also keeps the ring tone lists and the
 * stored choice in the settings. Because it holds a reference, it must not outlive the window.
 */
#pragma once
// The main window's side of the content downloads; shared by the window's source files.
#include <QCoreApplication>
#include <algorithm>

#include "services/content_view.h"
#include "ui/orvane_dlg.h"
#include "ui/tray/taskbar_notifier.h"
#include "ui/tray/tray_icon.h"

namespace orvane::ui {

// What the content downloads show and change in the main window.
class COrvaneDlg::ContentPort final : public services::ContentView, public services::RingToneStore {
  public:
    explicit ContentPort(COrvaneDlg& window) : w_(window) {}

    // Keeps the tray's current icon and changes only its tooltip; without a tray, nothing happens.
    void SetTrayTip(const std::string& text) override {
        if (w_.tray_) {
            w_.tray_->SetIcon(w_.tray_->Icon().icon(), QString::fromStdString(text), false);
        }
    }
    void ShowNotification(const std::vector<std::string>& lines,
                          const services::NotificationTimes& times) override {
        if (!w_.notifier_) {
            return;
        }
        // Lines are joined with CR LF, with none before the first: {"a","b"} becomes "a\r\nb".
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) {
            text += (i == 0 ? "" : "\r\n") + lines[i];
        }
        w_.notifier_->Show(QString::fromStdString(text), times.appearMs, times.showMs,
                           times.disappearMs, 1);
    }
    void KeepResponsive() override {
        // Runs pending events for up to 50 ms so the window keeps responding during a download,
        // then repaints the notifier.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (w_.notifier_) {
            w_.notifier_->update();
        }
    }
    // Returns the tone's index in the combined list, built-in tones first. With 3 built-in tones
    // and the tone at downloaded index 1, the result is 4. A tone that is already listed is not
    // added twice.
    int RebuildRingToneLists(const std::string& new_tone) override {
        auto& built_in = w_.settings_->builtInRingTones;
        auto& downloaded = w_.settings_->downloadedRingTones;
        auto at = std::find(downloaded.begin(), downloaded.end(), new_tone);
        if (at == downloaded.end()) {
            downloaded.push_back(new_tone);
            at = downloaded.end() - 1;
        }
        return static_cast<int>(built_in.size() + (at - downloaded.begin()));
    }
    int StoredRingTone() override { return w_.settings_->rt; }
    // When the settings key is open, the index is also written to its rt value.
    void StoreRingTone(int index) override {
        w_.settings_->rt = index;
        if (w_.settingsKey_) {
            w_.settingsKey_->WriteDword("rt", static_cast<uint32_t>(index));
        }
    }
    void AppendRingTone(const std::string& path) override { w_.AppendRingTone(path); }

  private:
    COrvaneDlg& w_;
};

}  // namespace orvane::ui
