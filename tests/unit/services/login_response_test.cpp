/*
 * Drives CLoginService with a temporary folder and a recording window, view and phone. It checks
 * what a login answer does: which session and settings fields it fills, the order of view events,
 * the boxes and dialogs shown on refusal or a failed transfer, and when the phone starts or the
 * window is told to close. Separate tests cover the parsers the answer is fed through and the
 * local provisioning used for logins without XML.
 */
#include <gtest/gtest.h>

#include "services/content_request.h"
#include "services/encrypt.h"
#include "services/login_provisioning.h"
#include "services/login_service.h"
#include "services/non_xml_login.h"
#include "services/service_messages.h"
#include "skin/messages_map.h"
#include "support/recording_service_view.h"
#include "support/temp_dir.h"

namespace orvane::services {
namespace {

using platform::PostedMessage;

class LoginResponseTest : public ::testing::Test {
  protected:
    // A login-error text, a raised line and an audio device are set up front. A plain accepted
    // answer then neither posts the line-down status nor opens the audio page.
    LoginResponseTest() {
        skin::CMessagesMap::Instance().SetText("IDSLOGIN_ERROR", "Login failed");
        settings.userId = "alice";
        settings.pin = "4711";
        settings.lineUp = 1;
        settings.audioDevice = "default";
    }

    // Wraps the elements in an accepted answer with protected credentials. The service keeps these
    // without the dash, as "1234" and "991".
    static std::string Answer(const std::string& elements) {
        return "<Send><Main><ErrorID>0</ErrorID><UserID>" + CEncrypt::Protect("12-34") +
               "</UserID><PIN>" + CEncrypt::Protect("99-1") + "</PIN>" + elements +
               "</Main></Send>";
    }
    void Handle(const std::string& text) { login.HandleResponse(XmlStream(text)); }

    // Matches both the message and its wParam, which is 0 when not given.
    bool Posted(uint32_t msg, platform::WPARAM w = 0) const {
        for (const PostedMessage& m : window.messages()) {
            if (m.msg == msg && m.wParam == w) {
                return true;
            }
        }
        return false;
    }
    // The events appear in this order (others may come between).
    bool InOrder(const std::vector<std::string>& expected) const {
        // Advances through expected greedily: events a, x, b match expected a, b, since x is
        // skipped.
        size_t next = 0;
        for (const auto& e : view.events) {
            if (next < expected.size() && e == expected[next]) {
                ++next;
            }
        }
        return next == expected.size();
    }

    test::TempDir dir;
    app::ClientSettings settings;
    app::BrandingProfile profile;  // no service address: a new login asks for the dialog again
    LoginSession session;
    platform::RecordingTarget window;
    CAutoUpgrade transfer{{&window, nullptr, {}}};
    test::RecordingServiceView view;
    test::RecordingPhoneService phone;
    // Declared after every member it is built from, so all of them are constructed before it.
    CLoginService login{{settings, profile, session, transfer, &window, view, phone, dir.path()}};
};

TEST_F(LoginResponseTest, AcceptedAnswerProvisionsTheSessionInOrder) {
    // With lineUp 0 the answer posts kStatusLineDown to the window.
    settings.vpnActivated = 1;
    settings.lineUp = 0;
    Handle(
        Answer("<Dialer_8>k3y</Dialer_8><DID_STRING>15551234;Office</DID_STRING>"
               "<VPNFlag>1</VPNFlag><VPNType>3</VPNType><VPNData>h:5000</VPNData>"
               "<Encoding_SET1>3:7</Encoding_SET1><VPN_Server2>g:6000</VPN_Server2>"
               "<Encoding_SET2>1:2:3</Encoding_SET2><UserAgentID>ua9</UserAgentID>"
               "<TestNumber>999</TestNumber><StunData>stun.example:3478</StunData>"
               "<LinksData>1,0,0,10,10,top;</LinksData><DialerSettings>2;1;0;5;1;</DialerSettings>"
               "<PromoURL>http://promo/</PromoURL><PromoSize>1,2,300,200</PromoSize>"
               "<PromoTitle>New</PromoTitle><Balance>  12.50</Balance><UserName>Ann</UserName>"));

    EXPECT_EQ(session.accountUser, "1234");
    EXPECT_EQ(session.accountPin, "991");
    EXPECT_EQ(session.contentKey, "k3y");
    EXPECT_TRUE(session.contentKeyPresent);
    // DID_STRING is kept whole in the session. The label shows only the number, and the skin
    // element shows the second item.
    EXPECT_EQ(session.didNumber, "15551234;Office");
    EXPECT_EQ(view.labels["DID_NUMBER"], "15551234");
    EXPECT_EQ(view.skinElements["DID_NUMBER"], "Office");
    EXPECT_EQ(settings.vpnActivated, 1);  // VPNFlag 1 keeps the user's choice
    EXPECT_EQ(settings.vpnType, 3);
    EXPECT_EQ(settings.vpnServer1.host, "h");
    EXPECT_EQ(settings.vpnServer1.port, 5000);
    // Encoding_SET1 with two items leaves the third at 0.
    EXPECT_EQ(settings.vpnEncoding1, (std::array<int32_t, 3>{3, 7, 0}));
    EXPECT_EQ(settings.vpnServer2.host, "g");
    EXPECT_EQ(settings.vpnServer2.port, 6000);
    EXPECT_EQ(settings.vpnEncoding2, (std::array<int32_t, 3>{1, 2, 3}));
    // The tunnel profile follows VPNFlag, and the phone is started once with that profile.
    EXPECT_EQ(session.tunnelProfile, 1);
    EXPECT_EQ(session.userAgentId, "ua9");
    EXPECT_EQ(session.testNumber, "999");
    EXPECT_EQ(settings.stunServerHost, "stun.example");
    EXPECT_EQ(settings.stunServerPort, 3478);
    EXPECT_EQ(session.linksData, "1,0,0,10,10,top;");
    EXPECT_EQ(settings.dialerSettings[app::kCallCostMode], 2);
    EXPECT_EQ(settings.dialerSettings[app::kBalanceUpdate], 1);
    EXPECT_EQ(phone.starts, 1);
    EXPECT_EQ(phone.profiles, std::vector<int>{1});
    // The upgrade check, with type 0 and no data, comes before the other listed events. The
    // balance arrives with its leading blanks trimmed.
    EXPECT_TRUE(InOrder({"upgrade 0 ", "label DID_NUMBER=15551234", "clear links", "recent numbers",
                         "reapply settings", "promotion http://promo/ 1,2,300,200 New",
                         "label USER_BALANCE=12.50", "label USER_NAME=Ann"}));
    EXPECT_TRUE(Posted(WM_SIP_EVENT, kStatusLineDown));
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(view.loginDialogs, 0);
}

TEST_F(LoginResponseTest, EmptyDialer8GivesThePlaceholderKeyThatStillEnciphers) {
    // An empty Dialer_8 still gives a key, the "<Empty>" placeholder, with contentKeyPresent
    // false. The login still goes on to start the phone.
    Handle(Answer("<Dialer_8></Dialer_8>"));
    EXPECT_EQ(session.contentKey, "<Empty>");
    EXPECT_FALSE(session.contentKeyPresent);
    EXPECT_TRUE(EncipherContentEnvelope("<Send></Send>", session.contentKey).has_value());
    EXPECT_EQ(phone.starts, 1);
}

TEST_F(LoginResponseTest, NoAudioDeviceOpensTheAudioPageOrResetsTheIndex) {
    settings.audioDevice.clear();
    settings.audioDevIndex = 5;
    // Without an audio device, a third dialer item of 0 resets audioDevIndex, and a third item of
    // 1 opens the audio page.
    Handle(Answer("<DialerSettings>1;1;0;</DialerSettings>"));
    EXPECT_EQ(settings.audioDevIndex, 0);
    EXPECT_FALSE(view.saw("audio settings"));

    Handle(Answer("<DialerSettings>1;1;1;</DialerSettings>"));
    EXPECT_TRUE(view.saw("audio settings"));
    EXPECT_FALSE(Posted(WM_SIP_EVENT, kStatusLineDown));  // the line was up
}

TEST_F(LoginResponseTest, RefusalShowsTheServiceTextAndTheDialogAgain) {
    view.labels["USER_BALANCE"] = "9.99";
    settings.showLoginOnly = 1;
    // A non-zero ErrorID is a refusal. Its Describtion is shown as given, with no icon, and the
    // balance label is cleared.
    Handle("<ErrorID>12</ErrorID><Describtion>Account blocked</Describtion>");
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, "Account blocked");
    EXPECT_EQ(view.boxes[0].icon, MessageIcon::kNone);
    EXPECT_EQ(view.labels["USER_BALANCE"], "");
    // The main window is hidden while the login dialog is open and shown again after it.
    EXPECT_TRUE(InOrder({"hide main", "login dialog", "show main"}));
    EXPECT_TRUE(Posted(WM_CLOSE));  // the dialog ended with 100
    EXPECT_EQ(phone.starts, 0);
}

TEST_F(LoginResponseTest, RefusalWithoutTextShowsTheLoginErrorAndRetries) {
    view.loginDialogCode = 1;
    Handle("<ErrorID>3</ErrorID>");
    // At least one box, because the retry's SendLogin, finding no service address, adds its own
    // error box.
    ASSERT_GE(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, "Login failed");
    EXPECT_EQ(view.boxes[0].icon, MessageIcon::kError);
    // The retry finds no service address: the dialog is asked for again.
    EXPECT_TRUE(Posted(WM_SHOW_LOGIN_AGAIN));
    EXPECT_FALSE(Posted(WM_CLOSE));
}

TEST_F(LoginResponseTest, AcceptedAnswerWithoutCredentialsIsARefusal) {
    // ErrorID 0 with a UserID but no PIN is handled as a refusal: the login dialog is shown and
    // nothing is provisioned.
    Handle("<ErrorID>0</ErrorID><UserID>" + CEncrypt::Protect("1") + "</UserID>");
    EXPECT_EQ(view.loginDialogs, 1);
    EXPECT_EQ(phone.starts, 0);
    EXPECT_TRUE(session.accountUser.empty());
}

TEST_F(LoginResponseTest, MissingErrorIdEndsSilently) {
    // Without ErrorID the answer is dropped: no box, no dialog and no phone start.
    Handle("<Send><Describtion>x</Describtion></Send>");
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(view.loginDialogs, 0);
    EXPECT_EQ(phone.starts, 0);
}

TEST_F(LoginResponseTest, FailedTransferShowsTheLoginErrorWithoutIcon) {
    // Nothing was transferred: the status is not "finished".
    login.OnLoginResponse();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, "Login failed");
    EXPECT_EQ(view.boxes[0].icon, MessageIcon::kNone);
    // The failure box is followed by the login dialog and WM_CLOSE, and the busy state is cleared.
    EXPECT_EQ(view.loginDialogs, 1);
    EXPECT_TRUE(Posted(WM_CLOSE));
    EXPECT_FALSE(view.busy);
}

TEST_F(LoginResponseTest, UpgradeOfferDecidesWhetherTheLoginGoesOn) {
    struct Case {
        int result;
        bool closes;
    };
    // Upgrade results 1 and 101 post WM_CLOSE and 0 does not. In all three cases the phone stays
    // off and no login dialog is shown.
    for (const Case c : {Case{1, true}, Case{101, true}, Case{0, false}}) {
        // The window messages and the start count are reset for each case, because the same
        // objects serve the whole loop.
        window.clear();
        phone.starts = 0;
        view.upgradeResult = c.result;
        Handle(Answer("<UpgradeType>2</UpgradeType><UpgradeData>a;b;c;d;e;news</UpgradeData>"));
        EXPECT_TRUE(view.saw("upgrade 2 a;b;c;d;e;news"));
        EXPECT_EQ(Posted(WM_CLOSE), c.closes) << c.result;
        EXPECT_EQ(phone.starts, 0) << c.result;
        EXPECT_EQ(view.loginDialogs, 0) << c.result;
    }
}

TEST_F(LoginResponseTest, NoServiceAddressTellsTheUserAndAsksForTheDialog) {
    // The profile has no service address, so the request is never sent. The user gets an error
    // box, WM_SHOW_LOGIN_AGAIN is posted, and the transfer stays unstarted.
    login.SendLogin();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].icon, MessageIcon::kError);
    EXPECT_TRUE(Posted(WM_SHOW_LOGIN_AGAIN));
    EXPECT_EQ(transfer.Status(), kTransferNeverStarted);
}

TEST(DialerSettings, StoresOnlyItemsFollowedBySemicolon) {
    struct Case {
        const char* text;
        int32_t mode, display, audio, position3;
        bool mode7;
    };
    // Before the items are read, the first four positions get the presets 1, 1, 1 and 0, as the
    // empty text shows against the fill of 42; position 4 is not preset. Empty and non-numeric
    // items give 0, a negative item is kept, and only mode 7 makes the call return true.
    const Case cases[] = {
        {"1;2;3", 1, 2, 1, 0, false},  // "3" has no ";": the preset stays
        {"1;2;3;", 1, 2, 3, 0, false}, {"6;", 6, 8, 1, 0, false},  // 6 sets the display mode to 8
        {"6;4;", 6, 4, 1, 0, false},  // ... unless a display mode follows
        {"5;", 5, 8, 1, 0, false},     {"7;3;0;9;", 7, 3, 0, 9, true},
        {"", 1, 1, 1, 0, false},       {"x;;-2;", 0, 0, -2, 0, false},
    };
    for (const Case& c : cases) {
        app::ClientSettings s;
        s.dialerSettings.fill(42);
        EXPECT_EQ(ApplyDialerSettings(c.text, s), c.mode7) << c.text;
        EXPECT_EQ(s.dialerSettings[0], c.mode) << c.text;
        EXPECT_EQ(s.dialerSettings[1], c.display) << c.text;
        EXPECT_EQ(s.dialerSettings[2], c.audio) << c.text;
        EXPECT_EQ(s.dialerSettings[3], c.position3) << c.text;
        EXPECT_EQ(s.dialerSettings[4], 42) << c.text;  // untouched positions keep their values
    }
    app::ClientSettings many;
    ApplyDialerSettings("1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;", many);  // past position 14
    EXPECT_EQ(many.dialerSettings[14], 1);
}

TEST(DialerSettings, ModeSevenResetsTheSecondTimer) {
    app::ClientSettings settings;
    settings.audioDevice = "x";
    settings.lineUp = 1;
    LoginSession session;
    app::BrandingProfile profile;
    platform::RecordingTarget window;
    CAutoUpgrade transfer({&window, nullptr, {}});
    test::RecordingServiceView view;
    test::RecordingPhoneService phone;
    CLoginService login({settings, profile, session, transfer, &window, view, phone, "/tmp"});
    // An accepted answer with dialer mode 7 sets the CALL_TIMER_2 label to zero time.
    login.HandleResponse(XmlStream("<ErrorID>0</ErrorID><UserID>" + CEncrypt::Protect("1") +
                                   "</UserID><PIN>" + CEncrypt::Protect("2") +
                                   "</PIN><DialerSettings>7;13;</DialerSettings>"));
    EXPECT_EQ(view.labels["CALL_TIMER_2"], "00:00:00");
}

TEST(TunnelElements, ProvisionTheServersAsTheFlagsSay) {
    struct Case {
        const char* name;
        std::string elements;
        int32_t userActivated;
        int32_t activated, type, profile;
        const char* host1;
        int32_t port1;
        std::array<int32_t, 3> encoding1;
        const char* host2;
    };
    const std::string data = "<VPNType>4</VPNType><VPNData>h:5000</VPNData>";
    // The return value is the VPNFlag, or 0 without one. No flag turns the tunnel off and keeps
    // the rest, and flag 0 also clears the type and servers. Without VPNType only the switch
    // changes. A VPNData without a colon clears the type and both servers and switches the tunnel
    // off. Server 2 alone still switches the tunnel on. Encoding 1 is rewritten only when VPNData
    // gives server 1, with missing items as 0, and the 19-character item reads as 0.
    const Case cases[] = {
        {"no flag", "", 1, 0, 9, 0, "old", 1, {9, 9, 9}, "old2"},
        {"flag 0", "<VPNFlag>0</VPNFlag>" + data, 1, 0, 0, 0, "", 0, {9, 9, 9}, ""},
        {"flag 1 keeps choice",
         "<VPNFlag>1</VPNFlag>" + data + "<Encoding_SET1>3:7</Encoding_SET1>",
         1,
         1,
         4,
         1,
         "h",
         5000,
         {3, 7, 0},
         ""},
        {"flag 1 keeps off", "<VPNFlag>1</VPNFlag>" + data, 0, 0, 4, 1, "h", 5000, {0, 0, 0}, ""},
        {"flag 2 forces on", "<VPNFlag>2</VPNFlag>" + data, 0, 1, 4, 2, "h", 5000, {0, 0, 0}, ""},
        {"no type",
         "<VPNFlag>2</VPNFlag><VPNData>h:5000</VPNData>",
         1,
         0,
         9,
         2,
         "old",
         1,
         {9, 9, 9},
         "old2"},
        {"no servers",
         "<VPNFlag>1</VPNFlag><VPNType>4</VPNType><VPNData>h</VPNData>",
         1,
         0,
         0,
         1,
         "",
         0,
         {9, 9, 9},
         ""},
        {"server 2 only",
         "<VPNFlag>1</VPNFlag><VPNType>4</VPNType><VPN_Server2>g:1</VPN_Server2>",
         1,
         1,
         4,
         1,
         "",
         0,
         {9, 9, 9},
         "g"},
        {"long encoding item",
         "<VPNFlag>1</VPNFlag>" + data + "<Encoding_SET1>0000000000000000012:5:6:7</Encoding_SET1>",
         1,
         1,
         4,
         1,
         "h",
         5000,
         {0, 5, 6},
         ""},
    };
    for (const Case& c : cases) {
        app::ClientSettings s;
        s.vpnActivated = c.userActivated;
        // The old values show which fields each case clears, overwrites or leaves.
        s.vpnType = 9;
        s.vpnServer1 = {"old", 1};
        s.vpnServer2 = {"old2", 2};
        s.vpnEncoding1 = {9, 9, 9};
        EXPECT_EQ(ApplyTunnelElements(XmlStream(c.elements), s), c.profile) << c.name;
        EXPECT_EQ(s.vpnActivated, c.activated) << c.name;
        EXPECT_EQ(s.vpnType, c.type) << c.name;
        EXPECT_EQ(s.vpnServer1.host, c.host1) << c.name;
        EXPECT_EQ(s.vpnServer1.port, c.port1) << c.name;
        EXPECT_EQ(s.vpnEncoding1, c.encoding1) << c.name;
        EXPECT_EQ(s.vpnServer2.host, c.host2) << c.name;
    }
}

TEST(StunData, NeedsAColon) {
    app::ClientSettings s;
    s.stunServerHost = "keep";
    s.stunServerPort = 1;
    // A text without a colon is ignored; with more than one colon, only the first two items are
    // used.
    ApplyStunData("no-colon", s);
    EXPECT_EQ(s.stunServerHost, "keep");
    ApplyStunData("stun.example:3478:9", s);
    EXPECT_EQ(s.stunServerHost, "stun.example");
    EXPECT_EQ(s.stunServerPort, 3478);
}

TEST(DidString, SplitsNumberAndSecondItem) {
    EXPECT_EQ(SplitDidString("15551234;Office").number, "15551234");
    EXPECT_EQ(SplitDidString("15551234;Office").second, "Office");
    EXPECT_EQ(SplitDidString("15551234;Office;x").second, "Office");
    EXPECT_EQ(SplitDidString("15551234").second, "");
    EXPECT_EQ(SplitDidString(";Office").number, "");
    // The number is cut to 99 characters.
    EXPECT_EQ(SplitDidString(std::string(150, '5')).number.size(), 99u);
}

TEST(NonXmlLogin, ProvisionsTheTunnelLocally) {
    struct Case {
        const char* name;
        std::string domain;
        int32_t nocTestMode;
        std::string vpnDestIp;
        std::string expectedLookup;
        bool resolves;
        std::string host;
    };
    // The lookup uses vpnDestIp only in NOC test mode with a destination set, then the profile's
    // vpnIpDomain, then kBuiltInTunnelHost. When the lookup fails, server 1 gets
    // kFallbackTunnelAddress. Port, encoding, type, profile and account come from the settings
    // whatever the lookup gives.
    const Case cases[] = {
        {"profile host", "vpn.example", 0, "10.0.0.9", "vpn.example", true, "10.1.2.3"},
        {"test destination", "vpn.example", 1, "10.0.0.9", "10.0.0.9", true, "10.1.2.3"},
        {"test mode without destination", "vpn.example", 1, "", "vpn.example", true, "10.1.2.3"},
        {"built-in host", "", 0, "", kBuiltInTunnelHost, true, "10.1.2.3"},
        {"nothing resolves", "vpn.example", 0, "", "vpn.example", false, kFallbackTunnelAddress},
    };
    for (const Case& c : cases) {
        app::ClientSettings s;
        s.userId = "u1";
        s.pin = "p1";
        s.nocTestMode = c.nocTestMode;
        s.vpnDestIp = c.vpnDestIp;
        s.vpnDestPort = 9050;
        s.p1 = 4;
        s.p2 = 5;
        s.p3 = 6;
        app::BrandingProfile p;
        p.vpnIpDomain = c.domain;
        LoginSession session;
        std::string looked_up;
        ProvisionNonXmlLogin(
            p, s, session, [&](const std::string& host) -> std::optional<std::string> {
                looked_up = host;
                return c.resolves ? std::optional<std::string>("10.1.2.3") : std::nullopt;
            });
        EXPECT_EQ(looked_up, c.expectedLookup) << c.name;
        EXPECT_EQ(s.vpnServer1.host, c.host) << c.name;
        EXPECT_EQ(s.vpnServer1.port, 9050) << c.name;
        EXPECT_EQ(s.vpnEncoding1, (std::array<int32_t, 3>{4, 5, 6})) << c.name;
        EXPECT_EQ(s.vpnType, 1) << c.name;
        EXPECT_EQ(session.tunnelProfile, 1) << c.name;
        EXPECT_EQ(session.accountUser, "u1") << c.name;
        EXPECT_EQ(session.accountPin, "p1") << c.name;
    }
    // The real resolver returns a literal address as it is, and a name under .invalid resolves to
    // nothing.
    EXPECT_EQ(orvane::platform::ResolveFirstIPv4("127.0.0.1"), "127.0.0.1");
    EXPECT_FALSE(orvane::platform::ResolveFirstIPv4("no-such-host.invalid"));
}

}  // namespace
}  // namespace orvane::services
