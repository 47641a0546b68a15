/*
 * Tests the settings, inbound-call, login and sound pages against the fixture's main_ window.
 * Message boxes go to boxes_, which records them instead of showing them, and tmp_ holds the
 * language and program folders. The settings tests put text into the port fields and call OnOk,
 * which either stores the values or shows one box, leaves the settings unchanged and returns
 * false. The inbound dialog tests act through WhenShown once Run has shown the dialog modally. The
 * sound tests inject Sound callbacks that record what is played and which device is asked for.
 */
#include <QComboBox>

#include "app/client_settings.h"
#include "app/load_reg.h"
#include "skin/widgets/animated_label.h"
#include "ui/inbound_dlg.h"
#include "ui/login_dlg.h"
#include "ui/settings_dlg.h"
#include "ui_fixture.h"

namespace orvane::ui {
namespace {

using test::LabelText;

// The baseline values pass every check (proxy 5060, local 7000, RTP 8000 to 9000, tunnel 9050), so
// each test changes only the fields that trigger one rule.
class SettingsDialogTest : public test::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Each rule gets a distinct known text, so LastBox shows which check refused.
        skin::CMessagesMap::Instance().SetText("IDS_PORTS_RANGE", "ports overlap");
        skin::CMessagesMap::Instance().SetText("IDS_RTP_PORT_RANGE", "bad rtp range");
        skin::CMessagesMap::Instance().SetText("IDS_LOCAL_PORT_VPN", "tunnel clash");
        settings_.sipProxyPort = 5060;
        settings_.localPort = 7000;
        settings_.rtpPortLow = 8000;
        settings_.rtpPortHigh = 9000;
        settings_.vpnPort = 9050;
        settings_.bandwidth = 2;
        settings_.codec = 2;
        dialog_ = std::make_unique<CSettingsDlg>(main_.get(), &settings_, "language.leg");
        dialog_->SetMessageBoxService(&boxes_);
        // Settings tests rely on the dialog being initialised here, with its fields filled from
        // settings_.
        ASSERT_TRUE(dialog_->OnInitDialog());
    }
    // The fields take text; OnOk parses them.
    void Ports(const char* local, const char* low, const char* high) {
        dialog_->LocalPort().setText(local);
        dialog_->RtpLow().setText(low);
        dialog_->RtpHigh().setText(high);
    }
    // Returns the text of the most recent box, or "" when none was shown.
    std::string LastBox() const { return boxes_.shown().empty() ? "" : boxes_.shown().back().text; }

    app::ClientSettings settings_;
    std::unique_ptr<CSettingsDlg> dialog_;
};

// Local port 5060 lies inside 5000 to 6000, so OnOk refuses, switches from the proxy page to the
// bandwidth page where the ports are, and leaves localPort at 7000.
TEST_F(SettingsDialogTest, LocalPortInsideTheRtpRangeIsRefusedOnTheBandwidthPage) {
    dialog_->ShowPage(kPageProxy);
    Ports("5060", "5000", "6000");
    EXPECT_FALSE(dialog_->OnOk());
    EXPECT_EQ(LastBox(), "ports overlap");
    EXPECT_EQ(dialog_->Page(), kPageBandwidth);
    EXPECT_EQ(settings_.localPort, 7000);  // nothing stored
}

// An RTP range of 6000 to 6000 is empty and is refused.
TEST_F(SettingsDialogTest, EqualRtpPortsAreRefused) {
    Ports("7000", "6000", "6000");
    EXPECT_FALSE(dialog_->OnOk());
    EXPECT_EQ(LastBox(), "bad rtp range");
}

// The RTP fields are 0 to 0 here, yet the last box expected is the tunnel clash, because tunnel
// port 7000 equals local port 7000.
TEST_F(SettingsDialogTest, TunnelPortEqualToLocalPortIsFoundFirst) {
    Ports("7000", "0", "0");
    dialog_->Tunnel().setChecked(true);
    dialog_->TunnelPort().setText("7000");
    EXPECT_FALSE(dialog_->OnOk());
    EXPECT_EQ(LastBox(), "tunnel clash");
}

// The out-of-range 70000 is accepted without a box and becomes 7998, both in settings_ and in the
// registry value LocalPort.
TEST_F(SettingsDialogTest, LocalPort70000IsStoredAs7998) {
    Ports("70000", "8000", "9000");
    EXPECT_TRUE(dialog_->OnOk());
    EXPECT_TRUE(boxes_.shown().empty());
    EXPECT_EQ(settings_.localPort, 7998);
    auto key = app::CLoadReg::OpenSettingsKey(app::kSettingsKeyPath);
    ASSERT_TRUE(key);
    uint32_t stored = 0;
    ASSERT_TRUE(key->ReadDword("LocalPort", stored));
    EXPECT_EQ(stored, 7998u);
}

// With bandwidth 2 there are three codecs and G711 is current; activating bandwidth entry 1 leaves
// two codecs and selects G723.
TEST_F(SettingsDialogTest, LeavingHighBandwidthRemovesG711) {
    ASSERT_EQ(dialog_->Codecs().count(), 3);
    EXPECT_EQ(dialog_->Codecs().currentText(), "G711");
    emit dialog_->Bandwidth().activated(1);
    EXPECT_EQ(dialog_->Codecs().count(), 2);
    EXPECT_EQ(dialog_->Codecs().currentText(), "G723");
}

class InboundDialogTest : public test::UiTest {};

TEST_F(InboundDialogTest, AnonymousCallerIsShownAsUnknownAndRefuseStopsRinging) {
    skin::CMessagesMap::Instance().SetText("UNKNOWN_CALLERID_LABEL", "Withheld");
    int answered = 0;
    int stopped = 0;
    // The first callback answers the call and the second stops the ringing.
    CInboundDlg dialog("language.leg", main_.get(), {[&] { ++answered; }, [&] { ++stopped; }});
    dialog.SetMessageBoxService(&boxes_);
    // The quoted "\"Anonymous\"" caller name is shown with the UNKNOWN_CALLERID_LABEL text
    // instead.
    dialog.SetCallerInfo({"Bob", "\"Anonymous\"", "4990001"});
    QString ani;
    // The label is read while the dialog is shown; Refuse then ends Run and calls the stop
    // callback once, never the answer callback.
    WhenShown([&] {
        ani = LabelText(dialog, "ANI");
        dialog.Refuse();
    });
    EXPECT_EQ(dialog.Run(), CInboundDlg::kRefused);
    EXPECT_EQ(ani, "Withheld");
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(answered, 0);
}

TEST_F(InboundDialogTest, AnswerEndsWithOneAndClosingFromOutsideRefuses) {
    int answered = 0;
    CInboundDlg dialog("language.leg", main_.get(), {[&] { ++answered; }, [] {}});
    dialog.SetMessageBoxService(&boxes_);
    // Button 1 answers the call: Run returns kAnswered and the answer callback runs once.
    WhenShown([&] { dialog.OnSkinButton(1, 0, 0); });
    EXPECT_EQ(dialog.Run(), CInboundDlg::kAnswered);
    EXPECT_EQ(answered, 1);
    // The same dialog object can run again; closing it from outside counts as a refusal.
    WhenShown([&] { dialog.CloseFromOutside(); });
    EXPECT_EQ(dialog.Run(), CInboundDlg::kRefused);
}

class LoginDialogTest : public test::UiTest {
  protected:
    app::ClientSettings settings_;
};

TEST_F(LoginDialogTest, OneLanguageShowsTheCredentialsAtOnce) {
    AddLanguage("language.leg");
    // The program folder lies under tmp_; a confirmed login creates Data/Bin/Lib/qrs inside it.
    CLoginDlg dialog(main_.get(), "language.leg", tmp_.path() / "program");
    dialog.SetMessageBoxService(&boxes_);
    dialog.Init(&settings_, false);
    ASSERT_TRUE(dialog.OnInitDialog());
    // With a single language, the language step is skipped and the credentials show at once.
    EXPECT_FALSE(dialog.LanguageStep());
    EXPECT_FALSE(dialog.LanguageList().isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.UserIdField().isVisibleTo(&dialog));
    // MD is not 4957: no remember-me box.
    EXPECT_FALSE(dialog.RememberBox().isVisibleTo(&dialog));
    dialog.UserIdField().setText("123");
    dialog.PinField().setText("4321");
    dialog.Confirm();
    EXPECT_EQ(dialog.result(), kLoginConfirmed);
    EXPECT_EQ(settings_.userId, "123");
    EXPECT_TRUE(std::filesystem::is_directory(tmp_.path() / "program/Data/Bin/Lib/qrs"));
}

TEST_F(LoginDialogTest, TwoLanguagesAskForTheLanguageFirst) {
    AddLanguage("language.leg");
    AddLanguage("german.leg");
    // This md value makes the remember-me box appear on the credentials step.
    settings_.md = 4957;
    CLoginDlg dialog(main_.get(), "language.leg", tmp_.path() / "program");
    dialog.SetMessageBoxService(&boxes_);
    dialog.Init(&settings_, false);
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_TRUE(dialog.LanguageStep());
    EXPECT_TRUE(dialog.LanguageList().isVisibleTo(&dialog));
    // The skin places the list where its frame is drawn.
    EXPECT_EQ(dialog.LanguageList().geometry(), QRect(28, 84, 284, 36));
    EXPECT_EQ(dialog.LanguageList().currentText(), "English");
    EXPECT_FALSE(dialog.UserIdField().isVisibleTo(&dialog));
    // In the language step, Confirm only moves on to the credentials; no user id is stored.
    dialog.Confirm();
    EXPECT_FALSE(dialog.LanguageStep());
    EXPECT_TRUE(dialog.UserIdField().isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.RememberBox().isVisibleTo(&dialog));
    EXPECT_TRUE(settings_.userId.empty());
}

TEST_F(LoginDialogTest, EmptyUserIdIsReportedAndClosingAtStartEndsTheProgram) {
    AddLanguage("language.leg");
    CLoginDlg dialog(main_.get(), "language.leg", tmp_.path() / "program");
    dialog.SetMessageBoxService(&boxes_);
    dialog.Init(&settings_, false);
    ASSERT_TRUE(dialog.OnInitDialog());
    // After the single language has been applied.
    skin::CMessagesMap::Instance().SetText("IDS_USER_NAME_EMPTY", "enter your user ID");
    // An empty user id produces exactly one box, and the dialog stays open.
    dialog.Confirm();
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].text, "enter your user ID");
    // Button 2 while the login runs at start gives kLoginClosedAtStart.
    dialog.OnSkinButton(2, 0, 0);
    EXPECT_EQ(dialog.result(), kLoginClosedAtStart);
}

}  // namespace
}  // namespace orvane::ui

namespace orvane::ui {
namespace {

class SettingsSoundTest : public test::UiTest {};

TEST_F(SettingsSoundTest, RingTonePreviewKeepsTheDialogBusyUntilStopped) {
    app::ClientSettings settings;
    settings.builtInRingTones = {"/rings/a.wav", "/rings/b.wav"};
    settings.sipProxyPort = 5060;
    std::vector<std::string> played;
    int stops = 0;
    CSettingsDlg::Sound sound;
    // The callback records the file and reports success; its int argument is ignored.
    sound.playLoop = [&](const std::string& file, int) {
        played.push_back(file);
        return true;
    };
    sound.stopLoop = [&] { ++stops; };
    CSettingsDlg dialog(main_.get(), &settings, "language.leg", sound);
    dialog.SetMessageBoxService(&boxes_);
    ASSERT_TRUE(dialog.OnInitDialog());
    // Row 1 selects the second tone, "/rings/b.wav".
    dialog.RingTones().setCurrentRow(1);
    dialog.PlayButton().click();
    EXPECT_EQ(played, std::vector<std::string>{"/rings/b.wav"});
    EXPECT_TRUE(dialog.Busy());
    EXPECT_FALSE(dialog.PlayButton().isEnabled());
    // While busy, the skin buttons (here: another page) are ignored.
    dialog.OnSkinButton(5, 0, 0);
    // Button 5 would otherwise have moved off the page; the page must not become kPageProxy.
    EXPECT_NE(dialog.Page(), kPageProxy);
    // Choosing another ring tone stops the one playing.
    dialog.RingTones().setCurrentRow(0);
    // Changing the selected tone calls stopLoop exactly once and clears the busy state.
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(dialog.Busy());
    EXPECT_TRUE(dialog.PlayButton().isEnabled());
}

// The sound device list holds the devices the click-to-call component names, with the stored
// one selected; OK stores the chosen name and the index the component gives it (0 when that
// index lies outside 0 to 20).
TEST_F(SettingsSoundTest, DeviceListNamesTheComponentsDevicesAndOkStoresTheirIndex) {
    // Fields: the stored device name, the index selected at start, the index the user picks, the
    // index deviceIndex returns, and the index OK must store.
    struct Case {
        std::string stored;
        int selectedAtStart;
        int chosen;
        int componentIndex;
        int storedIndex;
    };
    const std::vector<std::string> devices = {"Speaker A", "Speaker B", "Headset"};
    // "Unplugged" is not in the list, so entry 0 is selected; returned indexes 25 and -1 fall
    // outside 0 to 20, so 0 is stored.
    for (const Case& c : {Case{"Speaker B", 1, 2, 2, 2}, Case{"Unplugged", 0, 1, 1, 1},
                          Case{"Headset", 2, 0, 25, 0}, Case{"Speaker A", 0, 2, -1, 0}}) {
        SCOPED_TRACE(c.stored);
        app::ClientSettings settings;
        settings.sipProxyPort = 5060;
        settings.localPort = 7000;
        settings.rtpPortLow = 8000;
        settings.rtpPortHigh = 9000;
        settings.audioDevice = c.stored;
        std::vector<std::string> asked;
        CSettingsDlg::Sound sound;
        sound.deviceNames = [&] { return devices; };
        sound.deviceIndex = [&](const std::string& name) {
            asked.push_back(name);
            return c.componentIndex;
        };
        CSettingsDlg dialog(main_.get(), &settings, "language.leg", sound);
        dialog.SetMessageBoxService(&boxes_);
        ASSERT_TRUE(dialog.OnInitDialog());
        ASSERT_EQ(dialog.Devices().count(), 3);
        EXPECT_EQ(dialog.Devices().itemText(2).toStdString(), "Headset");
        EXPECT_EQ(dialog.Devices().currentIndex(), c.selectedAtStart);
        dialog.Devices().setCurrentIndex(c.chosen);
        ASSERT_TRUE(dialog.OnOk());
        // deviceIndex is asked once, during OnOk, and only for the chosen name.
        EXPECT_EQ(asked, std::vector<std::string>{devices[size_t(c.chosen)]});
        EXPECT_EQ(settings.audioDevice, devices[size_t(c.chosen)]);
        EXPECT_EQ(settings.audioDevIndex, c.storedIndex);
    }
}

}  // namespace
}  // namespace orvane::ui
