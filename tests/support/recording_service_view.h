/*
 * RecordingServiceView keeps the latest text for each label and skin element in maps. It also
 * appends every call, as a short string, to the ordered events list, so a test can check both the
 * final state and the order of calls. Calls that must return a value give back the scripted
 * loginDialogCode and upgradeResult. RecordingPhoneService counts service starts and lists the
 * tunnel profiles selected.
 */
#pragma once
// A service view and phone service that record what the login, balance and rate handling
// show and start, for tests and fuzz targets.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "services/service_view.h"

namespace orvane::test {

class RecordingServiceView final : public services::ServiceView {
  public:
    struct Box {
        std::string text;
        services::MessageIcon icon;
    };

    void SetLabelText(const std::string& label, const std::string& text) override {
        labels[label] = text;
        events.push_back("label " + label + "=" + text);
    }
    void SetSkinElementText(const std::string& element, const std::string& text) override {
        skinElements[element] = text;
        events.push_back("element " + element + "=" + text);
    }
    void ShowMessage(const std::string& text, services::MessageIcon icon) override {
        boxes.push_back({text, icon});
        events.push_back("message " + text);
    }
    // onLoginDialog runs after the call is recorded and before the code is returned, so a test can
    // act while the dialog is open.
    int ShowLoginDialog() override {
        ++loginDialogs;
        events.push_back("login dialog");
        if (onLoginDialog) {
            onLoginDialog();
        }
        return loginDialogCode;
    }
    void ShowMainWindow(bool visible) override {
        events.push_back(visible ? "show main" : "hide main");
    }
    void SetBusy(bool busy) override {
        this->busy = busy;
        events.push_back(busy ? "busy" : "not busy");
    }
    void ClearStatusText() override { events.push_back("clear status"); }
    void ClearLinks() override { events.push_back("clear links"); }
    // Type 3 with data "x" is logged as "upgrade 3 x"; upgradeResult is returned, 2 by default.
    int ApplyUpgradeOffer(int type, const std::string& data) override {
        events.push_back("upgrade " + std::to_string(type) + " " + data);
        return upgradeResult;
    }
    void LoadRecentNumbers() override { events.push_back("recent numbers"); }
    void ReapplySettings() override { events.push_back("reapply settings"); }
    void ShowPromotion(const std::string& url, const std::string& size,
                       const std::string& title) override {
        events.push_back("promotion " + url + " " + size + " " + title);
    }
    void OpenAudioSettings() override { events.push_back("audio settings"); }

    // Matches whole event strings exactly: after SetBusy(true), saw("busy") is true, but a bare
    // "label" never matches an entry such as "label a=b".
    bool saw(const std::string& event) const {
        for (const auto& e : events) {
            if (e == event) {
                return true;
            }
        }
        return false;
    }

    // Returned by ShowLoginDialog unless the test sets another value.
    int loginDialogCode = 100;
    std::function<void()> onLoginDialog;  // runs while the dialog is up
    int upgradeResult = 2;
    std::map<std::string, std::string> labels;
    std::map<std::string, std::string> skinElements;
    std::vector<Box> boxes;
    std::vector<std::string> events;
    int loginDialogs = 0;
    bool busy = false;
};

class RecordingPhoneService final : public services::PhoneServiceStarter {
  public:
    void StartPhoneService() override { ++starts; }
    void SelectTunnelProfile(int profile) override { profiles.push_back(profile); }

    int starts = 0;
    std::vector<int> profiles;
};

}  // namespace orvane::test
