/*
 * Test doubles for the phone book, upgrade, browser, content, ring-tone and process-runner
 * interfaces. Each override records its arguments in public vectors or counters, and returns a
 * value from a public field that the test sets beforehand. A test scripts the answers first, then
 * drives the code and inspects what was recorded. No override shows anything on screen or starts a
 * program.
 */
#pragma once
// Views, a ring-tone store and a process runner that record what the phone book, upgrade and
// content handling show, store and start, for tests and fuzz targets.

#include <map>
#include <string>
#include <vector>

#include "platform/process_runner.h"
#include "services/addr_contact.h"
#include "services/content_view.h"

namespace orvane::test {

class RecordingPhoneBookView final : public services::PhoneBookView {
  public:
    void SetStatusText(const std::string& text) override { statuses.push_back(text); }
    void ShowMessage(const std::string& text, services::MessageIcon) override {
        messages.push_back(text);
    }
    // Every question gets the same answer, answerYes, which is yes unless the test changes it.
    bool AskYesNo(const std::string& text) override {
        questions.push_back(text);
        return answerYes;
    }
    // Keeps only the latest list and selection; shows counts how many times a list was shown.
    void ShowContacts(const services::ContactList& contacts, long selected) override {
        shown = contacts;
        this->selected = selected;
        ++shows;
    }

    bool answerYes = true;
    std::vector<std::string> statuses;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    services::ContactList shown;
    long selected = 0;
    int shows = 0;
};

class RecordingUpgradeView final : public services::UpgradeView {
  public:
    // Returns result, which is 1 unless the test sets it; offeredNo records whether the dialog was
    // optional.
    int ShowUpgradeDialog(bool optional, const std::string& whats_new) override {
        ++dialogs;
        offeredNo = optional;
        whatsNew = whats_new;
        return result;
    }
    int result = 1;
    int dialogs = 0;
    bool offeredNo = false;
    std::string whatsNew;
};

class RecordingBrowserView final : public services::BrowserView {
  public:
    void OpenBrowser(const std::string& address, const std::string& title,
                     const services::BrowserPlacement& placement) override {
        opened.push_back({address, title, placement});
    }
    struct Opened {
        std::string address;
        std::string title;
        services::BrowserPlacement placement;
    };
    std::vector<Opened> opened;
};

class RecordingContentView final : public services::ContentView {
  public:
    void SetTrayTip(const std::string& text) override { trayTips.push_back(text); }
    void ShowNotification(const std::vector<std::string>& lines,
                          const services::NotificationTimes& times) override {
        notifications.push_back(lines);
        lastTimes = times;
    }
    void KeepResponsive() override { ++ticks; }
    // Returns newToneIndex whatever tone is passed; the tone names are kept in order in rebuilt.
    int RebuildRingToneLists(const std::string& new_tone) override {
        rebuilt.push_back(new_tone);
        return newToneIndex;
    }
    // Reads back rt, which StoreRingTone updates, so a store followed by a read returns the stored
    // index; stored keeps the full history.
    int StoredRingTone() override { return rt; }
    void StoreRingTone(int index) override {
        rt = index;
        stored.push_back(index);
    }

    std::vector<std::string> trayTips;
    std::vector<std::vector<std::string>> notifications;
    services::NotificationTimes lastTimes;
    int ticks = 0;
    std::vector<std::string> rebuilt;
    int newToneIndex = 0;
    int rt = 0;
    std::vector<int> stored;
};

class RecordingRingToneStore final : public services::RingToneStore {
  public:
    void AppendRingTone(const std::string& path) override { tones.push_back(path); }
    std::vector<std::string> tones;
};

// Records the programs started; runs nothing.
class RecordingProcessRunner final : public platform::ProcessRunner {
  public:
    // Records argv, ignores the timeout, calls tick once when one is given, and reports a started
    // program that exited with code 0.
    platform::ProcessOutcome Run(const std::vector<std::string>& argv, std::chrono::milliseconds,
                                 const std::function<void()>& tick) override {
        runs.push_back(argv);
        if (tick) {
            tick();
        }
        platform::ProcessOutcome outcome;
        outcome.started = true;
        outcome.exitCode = 0;
        return outcome;
    }
    // Only started is set, from startSucceeds, so a test can make starting fail.
    platform::ProcessOutcome Start(const std::vector<std::string>& argv) override {
        starts.push_back(argv);
        platform::ProcessOutcome outcome;
        outcome.started = startSucceeds;
        return outcome;
    }
    bool startSucceeds = true;
    std::vector<std::vector<std::string>> runs;
    std::vector<std::vector<std::string>> starts;
};

}  // namespace orvane::test
