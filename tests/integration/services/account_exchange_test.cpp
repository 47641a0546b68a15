// Login, balance and rate exchanges end to end: request sent to the provider stand-in,
// completion message, handler.

#include "exchange_fixture.h"
#include "services/call_cost.h"
#include "services/encrypt.h"
#include "services/login_service.h"
#include "services/service_messages.h"
#include "skin/messages_map.h"
#include "support/recording_service_view.h"

namespace orvane::services {
namespace {

// Fixture that builds a login service and a call-cost service over one shared transfer, settings,
// profile and session, with recorders for the view, the phone service and the posted window
// messages, so each test can check both what was requested and what the handlers changed.
class AccountExchangeTest : public test::ExchangeTest {
  protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        skin::CMessagesMap::Instance().SetText("IDSLOGIN_ERROR", "Login failed");
        settings.userId = "alice";
        settings.pin = "4711";
        settings.lineUp = 1;
        settings.audioDevice = "default";
        profile.agentId = "ag1";
        profile.dialerId = "dial9";
        // The transfer has to exist before either service is built, since both take it by
        // reference; being declared before them, it is also destroyed after them.
        transfer = MakeTransfer();
        login = std::make_unique<CLoginService>(CLoginService::Context{
            settings, profile, session, *transfer, &window, view, phone, dir.path()});
        cost = std::make_unique<CCallCost>(
            CCallCost::Context{settings, profile, session, *transfer, view, dir.path()});
    }

    // Runs the exchange to its completion message, then its handler.
    void Complete(uint32_t message) {
        // Finish waits for the transfer, then the completion message must arrive within 5 seconds;
        // clearing the window afterwards means later Posted and waitFor checks see only messages
        // from the next step.
        ASSERT_TRUE(Finish(*transfer));
        ASSERT_TRUE(window.waitFor(message, std::chrono::seconds(5)));
        window.clear();
        // The handler is picked by message number; any message other than the login and balance
        // ones goes to the rate handler.
        if (message == WM_LOGIN_RESPONSE) {
            login->OnLoginResponse();
        } else if (message == WM_BALANCE_RESPONSE) {
            cost->OnBalanceResponse();
        } else {
            cost->OnRateResponse();
        }
    }

    // Looks for a recorded message with both the given number and the given wParam, which defaults
    // to 0.
    bool Posted(uint32_t msg, platform::WPARAM w = 0) const {
        for (const auto& m : window.messages()) {
            if (m.msg == msg && m.wParam == w) {
                return true;
            }
        }
        return false;
    }

    app::ClientSettings settings;
    app::BrandingProfile profile;
    LoginSession session;
    test::RecordingServiceView view;
    test::RecordingPhoneService phone;
    std::unique_ptr<CAutoUpgrade> transfer;
    std::unique_ptr<CLoginService> login;
    std::unique_ptr<CCallCost> cost;
};

TEST_F(AccountExchangeTest, LoginRequestAndAnswerStartThePhoneService) {
    if (!StartProvider()) {
        return;
    }
    profile.xmlUrl = "http://localhost:" + std::to_string(provider.port()) + "/xml/login.asp";
    // The protected user "12-34" is expected to reach the session as "1234", and the DID_STRING
    // part before the semicolon, "15551234", to become the DID_NUMBER label.
    provider.setAnswer("/xml/login.asp",
                       {200, "<Send><ErrorID>0</ErrorID><UserID>" + CEncrypt::Protect("12-34") +
                                 "</UserID><PIN>" + CEncrypt::Protect("55") +
                                 "</PIN><DID_STRING>15551234;Office</DID_STRING>"
                                 "<DialerSettings>2;1;0;</DialerSettings></Send>"});
    login->SendLogin();
    // Checked before Complete, since Complete clears the recorded messages; SendLogin posts this
    // status itself, ahead of any answer.
    EXPECT_TRUE(Posted(WM_SIP_EVENT, kStatusLoggingIn));
    Complete(WM_LOGIN_RESPONSE);

    const auto requests = provider.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_TRUE(requests[0].target.starts_with("/xml/login.asp?strXML="));
    EXPECT_TRUE(requests[0].target.ends_with("&showagent=1"));
    // The decoded query protects user and PIN with CEncrypt, while agent, dialer, version and
    // DialerPlus go in plain text.
    EXPECT_EQ(requests[0].strXml,
              "<Send><Main><UserID>" + CEncrypt::Protect("alice") + "</UserID><PIN>" +
                  CEncrypt::Protect("4711") +
                  "</PIN><AgentID>ag1</AgentID><DialerID>dial9</DialerID><Version>8.3.0.6"
                  "</Version><DialerPlus>1</DialerPlus></Main></Send>");

    EXPECT_EQ(phone.starts, 1);
    EXPECT_EQ(session.accountUser, "1234");
    EXPECT_EQ(view.labels["DID_NUMBER"], "15551234");
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(login->ResponseFile()));
}

TEST_F(AccountExchangeTest, LoginAnswerWithoutErrorIdLeavesNoFileBehind) {
    if (!StartProvider()) {
        return;
    }
    profile.xmlUrl = provider.url("/login.asp");
    // An answer with no ErrorID element counts as neither success nor refusal: no box, no login
    // dialog, no phone start, and the busy state is cleared.
    provider.setAnswer("/login.asp", {200, "<html>maintenance</html>"});
    login->SendLogin();
    Complete(WM_LOGIN_RESPONSE);
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(view.loginDialogs, 0);
    EXPECT_EQ(phone.starts, 0);
    EXPECT_FALSE(view.busy);
    EXPECT_FALSE(std::filesystem::exists(login->ResponseFile()));
}

TEST_F(AccountExchangeTest, FailedOrRefusedLoginAsksAgainAndTheRetryLogsIn) {
    if (!StartProvider()) {
        return;
    }
    struct Case {
        test::StandInAnswer first;
        const char* box;
        MessageIcon icon;
    };
    // The box text is the Describtion element when the answer has one, else the IDSLOGIN_ERROR
    // text set in SetUp; only the refusal without a description shows the error icon.
    const Case cases[] = {
        {{503, "busy"}, "Login failed", MessageIcon::kNone},
        {{200, "<ErrorID>5</ErrorID><Describtion>Wrong PIN</Describtion>"},
         "Wrong PIN",
         MessageIcon::kNone},
        {{200, "<ErrorID>5</ErrorID>"}, "Login failed", MessageIcon::kError},
    };
    profile.xmlUrl = provider.url("/login.asp");
    view.loginDialogCode = 1;  // the user confirms the dialog again
    // Once the dialog is confirmed, the next request gets a successful answer, so the retry
    // started from the handler completes a login.
    view.onLoginDialog = [&] {
        provider.setAnswer("/login.asp",
                           {200, "<ErrorID>0</ErrorID><UserID>" + CEncrypt::Protect("7") +
                                     "</UserID><PIN>" + CEncrypt::Protect("8") + "</PIN>"});
    };
    for (const Case& c : cases) {
        // The recorders are reset so each case counts only its own box, dialog and phone start.
        view.boxes.clear();
        view.loginDialogs = 0;
        phone.starts = 0;
        provider.setAnswer("/login.asp", c.first);
        login->SendLogin();
        Complete(WM_LOGIN_RESPONSE);
        ASSERT_EQ(view.boxes.size(), 1u) << c.box;
        EXPECT_EQ(view.boxes[0].text, c.box);
        EXPECT_EQ(view.boxes[0].icon, c.icon) << c.box;
        EXPECT_EQ(view.loginDialogs, 1) << c.box;
        EXPECT_EQ(phone.starts, 0) << c.box;

        // The retry is a new request, and its answer is still there for its own handler.
        Complete(WM_LOGIN_RESPONSE);
        EXPECT_EQ(phone.starts, 1) << c.box;
        EXPECT_EQ(session.accountUser, "7") << c.box;
        EXPECT_FALSE(std::filesystem::exists(login->ResponseFile())) << c.box;
    }
    // Three cases, each a failed or refused request plus its retry: six requests.
    EXPECT_EQ(provider.requests().size(), 6u);
}

TEST_F(AccountExchangeTest, BalanceAndRateExchanges) {
    if (!StartProvider()) {
        return;
    }
    profile.xmlUrl = provider.url("/login.asp");
    profile.balanceUrl = provider.url("/balance.asp");
    profile.rateUrl = provider.url("/rate.asp");
    session.accountUser = "1234";
    session.accountPin = "55";
    // The leading spaces of "  7.25" are expected to be gone from the USER_BALANCE label.
    provider.setAnswer(
        "/balance.asp",
        {200, "<ErrorID>0</ErrorID><Balance>  7.25</Balance><UserName>Ann</UserName>"});
    ASSERT_TRUE(cost->SendBalanceRequest());
    Complete(WM_BALANCE_RESPONSE);
    EXPECT_EQ(view.labels["USER_BALANCE"], "7.25");
    EXPECT_EQ(view.labels["USER_NAME"], "Ann");
    EXPECT_FALSE(std::filesystem::exists(cost->BalanceFile()));

    settings.dialerSettings[app::kCallCostMode] = 2;
    settings.dialerSettings[app::kMainDisplayMode] = 1;
    // Two resets send nothing: the final request list holds only the balance and the rate request.
    cost->ResetForCall();
    cost->ResetForCall();
    provider.setAnswer("/rate.asp",
                       {200,
                        "<ErrorID>0</ErrorID><TransID>2</TransID><Balance>1.00</Balance>"
                        "<BalanceCurrency>USD</BalanceCurrency><Rate>0.10</Rate>"
                        "<Grace>6</Grace><Description>Test</Description>"});
    ASSERT_TRUE(cost->OnRinging("01144123"));
    Complete(WM_RATE_RESPONSE);
    // A balance of 1.00 at a rate of 0.10 gives 10; the expected 600 seconds and timer text
    // 00:10:00 both equal ten minutes.
    EXPECT_EQ(cost->RemainingSeconds(), 600);
    EXPECT_EQ(view.labels["CALL_TIMER"], "00:10:00");
    EXPECT_EQ(view.labels["DESTINATION_DESC"], "Test");
    EXPECT_FALSE(std::filesystem::exists(cost->RateFile()));

    const auto requests = provider.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The balance request carries only the protected user and PIN plus the agent id, with no
    // dialer id.
    EXPECT_EQ(requests[0].strXml, "<Send><Main><UserID>" + CEncrypt::Protect("1234") +
                                      "</UserID><PIN>" + CEncrypt::Protect("55") +
                                      "</PIN><AgentID>ag1</AgentID></Main></Send>");
    EXPECT_TRUE(requests[0].target.starts_with("/balance.asp?strXML="));
    EXPECT_EQ(requests[1].strXml,
              "<Send><Main><UserID>" + CEncrypt::Protect("1234") + "</UserID><PIN>" +
                  CEncrypt::Protect("55") +
                  "</PIN><RequestID>139</RequestID><TransID>2</TransID><PhoneNumber>01144123"
                  "</PhoneNumber><DialerID>dial9</DialerID></Main></Send>");
}

}  // namespace
}  // namespace orvane::services
