/*
 * Tests CCallCost, which turns rate and balance answers into timer, balance and rate labels on a
 * recording view. It also builds the rate and balance request envelopes. The fixture's clock
 * lambda returns `now`, and Tick advances that clock before each OnCallTimerTick, so elapsed time
 * comes from the clock. Rate answers are accepted only when their TransID matches
 * TransactionCounter, which ResetForCall increments. The cost mode and display mode settings are
 * read as the code runs and choose between counting up and counting down and the text format.
 */
#include "services/call_cost.h"

#include <gtest/gtest.h>

#include "services/call_time_format.h"
#include "skin/messages_map.h"
#include "support/recording_service_view.h"

namespace orvane::services {
namespace {

class CallCostTest : public ::testing::Test {
  protected:
    // Registers the message texts the labels use, "Calculating" while no rate is known plus the
    // rate prefix and suffix. It starts in cost mode 2 with display mode 1, which the tests show
    // counting down as hours:minutes:seconds.
    CallCostTest() {
        skin::CMessagesMap::Instance().SetText("TIMER_CALCUKTE_MESS", "Calculating");
        skin::CMessagesMap::Instance().SetText("RATE_STRING_BEFORE", "Rate:");
        skin::CMessagesMap::Instance().SetText("RATE_STRING_AFTER", "/min");
        SetModes(2, 1);
    }
    // The settings are read at each use, so changing them between ticks takes effect on the next
    // tick without a reset.
    void SetModes(int32_t cost_mode, int32_t display_mode) {
        settings.dialerSettings[app::kCallCostMode] = cost_mode;
        settings.dialerSettings[app::kMainDisplayMode] = display_mode;
    }
    // A rate answer for the current transaction.
    void Rate(const std::string& balance, const std::string& rate, const std::string& extra = "") {
        // The TransID is always the current counter, so the answer is never stale. The Grace value
        // of 5 comes back as MinLoggedTicks.
        cost.HandleRateResponse(XmlStream("<ErrorID>0</ErrorID><TransID>" +
                                          std::to_string(cost.TransactionCounter()) +
                                          "</TransID><Balance>" + balance +
                                          "</Balance><BalanceCurrency>USD</BalanceCurrency><Rate>" +
                                          rate + "</Rate><Grace>5</Grace>" + extra));
    }
    void Connect() {
        cost.SetCallActive(true);
        cost.OnConnected();
    }
    void Tick(int seconds = 1) {
        for (int i = 0; i < seconds; ++i) {
            ++now;
            cost.OnCallTimerTick();
        }
    }
    // Reads through operator[], which inserts an empty entry for a missing name, so tests clear
    // view.labels before checking that it is empty.
    std::string Label(const std::string& name) { return view.labels[name]; }

    app::ClientSettings settings;
    app::BrandingProfile profile;
    LoginSession session;
    platform::RecordingTarget window;
    CAutoUpgrade transfer{{&window, nullptr, {}}};
    test::RecordingServiceView view;
    std::time_t now = 1'000'000;
    // The clock starts at 1,000,000 and only moves when Tick increments it.
    CCallCost cost{{settings, profile, session, transfer, view, "/tmp", [this] { return now; }}};
};

// Remaining time is the balance divided by the rate, in minutes: 1.00 / 0.10 is 10 minutes, or 600
// s. Display 3 shows whole minutes, so 30 s shows "00". For 600000 s, 166 h 40 min is shown as
// 22:40 because 166 mod 24 = 22.
TEST_F(CallCostTest, RemainingTimeFromBalanceAndRate) {
    struct Case {
        double balance, rate;
        int32_t display;
        int32_t seconds;
        const char* shown;
        const char* balanceText;
    };
    const Case cases[] = {
        {1.00, 0.10, 1, 600, "00:10:00", "USD 1.00\n"},
        {0.05, 0.10, 3, 30, "00", "USD 0.05\n"},
        {12.50, 0.10, 3, 7500, "125", "USD 12.50\n"},          // 125 minutes
        {5.00, 0.00, 1, 0, "00:00:00", "USD 0.00\n"},          // rate 0
        {0.70, 0.07, 2, 600, "00:10", "USD 0.70\n"},           // not 599 by a rounding slip
        {100.0, 0.01, 1, 600000, "22:40:00", "USD 100.00\n"},  // hours shown modulo 24
    };
    for (const Case& c : cases) {
        SetModes(2, c.display);
        // Each case starts a new transaction so that Rate's TransID matches it.
        cost.ResetForCall();
        Rate(std::to_string(c.balance), std::to_string(c.rate));
        EXPECT_TRUE(cost.RateKnown());
        EXPECT_EQ(cost.RemainingSeconds(), c.seconds) << c.balance << " at " << c.rate;
        EXPECT_EQ(cost.AllowedSeconds(), c.seconds);
        EXPECT_EQ(Label("CALL_TIMER"), c.shown) << c.balance << " at " << c.rate;
        EXPECT_EQ(Label("USER_BALANCE"), c.balanceText) << c.balance << " at " << c.rate;
        EXPECT_EQ(cost.MinLoggedTicks(), 5);
    }
}

// Ticks before any rate are still counted. At 0.05 / 0.10 = 30 s, the four ticks already counted
// leave 26.
TEST_F(CallCostTest, TicksAlreadyCountedAreTakenOffAndNeverGoBelowZero) {
    Connect();
    Tick(4);  // no rate yet: the timer waits
    EXPECT_EQ(Label("CALL_TIMER"), "Calculating");
    cost.ComputeRemainingTime(0.05, 0.10);
    EXPECT_EQ(cost.RemainingSeconds(), 26);
    // ResetForCall restarts the tick count, so only the four new ticks are taken off.
    // AllowedSeconds keeps the negative figure while RemainingSeconds is held at 0. No currency
    // was ever received, so the balance label starts with a blank.
    cost.ResetForCall();
    Tick(4);
    cost.ComputeRemainingTime(0.001, 0.10);  // 0 seconds, less the four ticks
    EXPECT_EQ(cost.AllowedSeconds(), -4);
    EXPECT_EQ(cost.RemainingSeconds(), 0);
    EXPECT_EQ(Label("USER_BALANCE"), " 0.00\n");
}

TEST_F(CallCostTest, StaleRateAnswerIsIgnored) {
    for (int i = 0; i < 5; ++i) {
        cost.ResetForCall();
    }
    // Five resets make the counter 5, so an answer carrying TransID 4 is dropped without touching
    // any label.
    ASSERT_EQ(cost.TransactionCounter(), 5);
    const std::string rest =
        "<Balance>1.00</Balance><BalanceCurrency>USD</BalanceCurrency><Rate>0.10</Rate>"
        "<Grace>0</Grace>";
    cost.HandleRateResponse(XmlStream("<ErrorID>0</ErrorID><TransID>4</TransID>" + rest));
    EXPECT_FALSE(cost.RateKnown());
    EXPECT_TRUE(view.labels.empty());
    cost.HandleRateResponse(XmlStream("<ErrorID>0</ErrorID><TransID></TransID>" + rest));
    EXPECT_TRUE(cost.RateKnown());  // an empty TransID is no transaction of its own
}

TEST_F(CallCostTest, RefusedOrIncompleteRateAnswersChangeNothing) {
    // A refusal shows "Calculating". An answer with no ErrorID, or with ErrorID 0 but missing any
    // one of the four fields, leaves the rate unknown and sets no label.
    cost.HandleRateResponse(XmlStream("<ErrorID>3</ErrorID>"));
    EXPECT_EQ(Label("CALL_TIMER"), "Calculating");
    view.labels.clear();
    cost.HandleRateResponse(XmlStream("<Balance>1</Balance>"));  // no ErrorID
    EXPECT_TRUE(view.labels.empty());
    for (const char* missing : {"Balance", "BalanceCurrency", "Rate", "Grace"}) {
        std::string text = "<ErrorID>0</ErrorID>";
        for (const char* name : {"Balance", "BalanceCurrency", "Rate", "Grace"}) {
            if (std::string(name) != missing) {
                text += std::string("<") + name + ">1</" + name + ">";
            }
        }
        cost.HandleRateResponse(XmlStream(text));
        EXPECT_FALSE(cost.RateKnown()) << missing;
        EXPECT_TRUE(view.labels.empty()) << missing;
    }
}

TEST_F(CallCostTest, DescriptionFillsRateAndDestinationTexts) {
    // RATE_DESC joins the prefix, the currency, the rate as received and the suffix. RateText is
    // cut to two decimals, so 0.125 appears as "USD 0.12".
    Rate("2.00", "0.125", "<Description>Germany mobile</Description>");
    EXPECT_EQ(Label("RATE_DESC"), "Rate: USD 0.125 /min");
    EXPECT_EQ(Label("DESTINATION_DESC"), "Germany mobile");
    EXPECT_EQ(cost.DestinationText(), "Germany mobile");
    EXPECT_EQ(cost.RateText(), "USD 0.12");
}

TEST_F(CallCostTest, InitialRemainingWaitsDuringACallAndInModeThree) {
    // While a call is active the rate answer leaves the timer at "Calculating". In cost mode 3 the
    // answer sets no timer label at all.
    cost.SetCallActive(true);
    Rate("1.00", "0.10");
    EXPECT_EQ(Label("CALL_TIMER"), "Calculating");
    cost.SetCallActive(false);
    SetModes(3, 1);
    view.labels.clear();
    Rate("1.00", "0.10");
    EXPECT_EQ(view.labels.count("CALL_TIMER"), 0u);
}

TEST_F(CallCostTest, DisplayModeSelectsTheTimerFormats) {
    // The display mode maps to a main and a second selector: 13 gives 1 and 3, 12 gives 6 and 2, 8
    // gives 2 for both.
    EXPECT_EQ(MainTimerSelector(13), 1);
    EXPECT_EQ(SecondTimerSelector(13), 3);
    EXPECT_EQ(MainTimerSelector(12), 6);
    EXPECT_EQ(SecondTimerSelector(12), 2);
    EXPECT_EQ(MainTimerSelector(8), 2);
    EXPECT_EQ(SecondTimerSelector(8), 2);

    SetModes(7, 13);
    cost.ResetForCall();
    Rate("1.00", "0.10");  // 600 s
    Connect();
    Tick(65);
    EXPECT_EQ(Label("CALL_TIMER"), "00:01:05");  // selector 1, counting up
    EXPECT_EQ(Label("CALL_TIMER_2"), "08");      // selector 3, counting down: 536 s left

    SetModes(7, 12);
    Tick();
    EXPECT_EQ(Label("CALL_TIMER"), "02");       // selector 6: the started minute of 66 s
    EXPECT_EQ(Label("CALL_TIMER_2"), "00:09");  // selector 2: 535 s and the started minute
}

TEST_F(CallCostTest, CountingUpFormats) {
    struct Case {
        int32_t mode, display;
        int duration;
        const char* shown;
    };
    // With 10 minutes allowed, mode 5 adds " / 10" until the 100 minutes of 6000 s pass the
    // allowance, after which only the minutes show. Displays 4, 5 and 6 add the started minute:
    // 3725 s is 1 h 2 min 5 s, shown as "01:03".
    const Case cases[] = {
        {1, 1, 65, "00:01:05"}, {1, 4, 65, "00:02:05"}, {1, 2, 3725, "01:02"},
        {1, 5, 3725, "01:03"},  {3, 3, 125, "02"},      {3, 6, 125, "03"},
        {5, 3, 125, "02 / 10"}, {5, 3, 6000, "100"},    {1, 3, 6000, "100"},
    };
    for (const Case& c : cases) {
        SetModes(c.mode, c.display);
        cost.ResetForCall();
        cost.ComputeRemainingTime(1.00, 0.10);  // 10 minutes allowed
        Connect();
        // The clock jumps by duration - 1 and a single tick adds the last second. The shown
        // duration therefore comes from the clock rather than from the tick count.
        now += c.duration - 1;
        Tick();
        EXPECT_EQ(Label("CALL_TIMER"), c.shown) << c.mode << "/" << c.display << "/" << c.duration;
    }
}

TEST_F(CallCostTest, InboundCallsCountUpWhateverTheMode) {
    SetModes(2, 1);
    cost.ResetForCall();
    // An answered inbound call counts up even in cost mode 2, and ringing for it sends no rate
    // request.
    cost.SetInboundAnswered(true);
    Connect();
    Tick(3);
    EXPECT_EQ(Label("CALL_TIMER"), "00:00:03");
    EXPECT_FALSE(cost.OnRinging("123"));
}

TEST_F(CallCostTest, CountingDownFormats) {
    // Arguments are the seconds left, the selector, the cost mode and the allowed seconds. Only
    // mode 6 with selector 3 adds the allowance: 720 s of 1800 s shows "12 / 30". Selector 2
    // counts the started minute, so 720 s shows "00:13".
    EXPECT_EQ(FormatCountDown(720, 3, 6, 1800), "12 / 30");
    EXPECT_EQ(FormatCountDown(7200, 3, 6, 9000), "120 / 150");
    EXPECT_EQ(FormatCountDown(720, 3, 2, 1800), "12");
    EXPECT_EQ(FormatCountDown(720, 2, 2, 1800), "00:13");  // the started minute
    EXPECT_EQ(FormatCountDown(720, 5, 2, 1800), "00:12");
    EXPECT_EQ(FormatCountDown(3723, 1, 2, 0), "01:02:03");

    // Mode 6 with selector 3: 12 of an allowed 30 minutes remaining.
    SetModes(6, 3);
    cost.ResetForCall();
    // 3.00 / 0.10 allows 30 minutes, or 1800 s.
    Rate("3.00", "0.10");
    Connect();
    Tick(18 * 60 + 1);
    EXPECT_EQ(Label("CALL_TIMER"), "12 / 30");
}

TEST_F(CallCostTest, CountingDownRefreshesTheBalanceEveryTenSeconds) {
    SetModes(2, 1);
    settings.dialerSettings[app::kBalanceUpdate] = 1;
    cost.ResetForCall();
    // 1.00 / 0.60 allows 100 s. The first tick still shows all 100 s, and eight more bring it to
    // 92.
    Rate("1.00", "0.60");  // 100 s
    Connect();
    Tick();
    EXPECT_EQ(Label("CALL_TIMER"), "00:01:40");
    Tick(8);
    EXPECT_EQ(Label("CALL_TIMER"), "00:01:32");
    EXPECT_EQ(Label("USER_BALANCE"), "USD 1.00\n");
    // On every tenth tick the balance drops by ten seconds at 0.60 a minute, 0.10, and the tick
    // count since the last balance update restarts at 0.
    Tick();  // the tenth second
    EXPECT_EQ(Label("CALL_TIMER"), "00:01:31");
    EXPECT_EQ(cost.TicksSinceBalance(), 0);
    EXPECT_DOUBLE_EQ(cost.Balance(), 0.9);
    EXPECT_EQ(Label("USER_BALANCE"), "USD 0.90\n");
    // After 105 ticks the time is used up, and both timer and balance read zero.
    Tick(95);
    EXPECT_EQ(Label("CALL_TIMER"), "00:00:00");
    EXPECT_EQ(Label("USER_BALANCE"), "USD 0.00\n");
    EXPECT_EQ(cost.CallTicks(), 105);

    // Without the balance-update flag the label stays, the figure still follows.
    settings.dialerSettings[app::kBalanceUpdate] = 0;
    cost.ResetForCall();
    Rate("1.00", "0.60");
    Tick(10);
    EXPECT_EQ(Label("USER_BALANCE"), "USD 1.00\n");
    EXPECT_DOUBLE_EQ(cost.Balance(), 0.9);
}

TEST_F(CallCostTest, RequestsAreSkippedWhenTheModeOrSettingsSayNo) {
    // With no service address no balance request is sent. Counting down during a call also sends
    // none, and modes 1 and 4 send no rate request on ringing.
    EXPECT_FALSE(cost.SendBalanceRequest());  // no service address
    profile.xmlUrl = "http://127.0.0.1:1/login";
    profile.balanceUrl = "no-scheme";
    SetModes(2, 1);
    cost.SetCallActive(true);
    EXPECT_FALSE(cost.SendBalanceRequest());  // counting down: no balance request
    for (int32_t mode : {1, 4}) {
        SetModes(mode, 1);
        EXPECT_FALSE(cost.OnRinging("123")) << mode;  // no rate request in these modes
    }
}

TEST_F(CallCostTest, ExtremeFiguresStayInRange) {
    SetModes(2, 2);
    cost.ResetForCall();
    // The quotient is held at INT32_MAX, 2147483647 s. That is 596523 h 14 min, and the started
    // minute makes it 15.
    Rate("1e300", "1e-300");
    EXPECT_EQ(cost.RemainingSeconds(), INT32_MAX);
    Connect();
    Tick();
    EXPECT_EQ(Label("CALL_TIMER"), "596523:15");  // the started minute added without overflow
    cost.ResetForCall();
    // A negative rate or a balance that is not a number both leave zero seconds.
    Rate("5", "-0.10");  // a negative rate leaves no time
    EXPECT_EQ(cost.RemainingSeconds(), 0);
    cost.ResetForCall();
    Rate("nan", "0.10");
    EXPECT_EQ(cost.RemainingSeconds(), 0);
}

TEST_F(CallCostTest, BalanceAnswerShowsBalanceAndName) {
    // An answer with a nonzero ErrorID sets nothing. Otherwise leading blanks are dropped from the
    // balance text, which is shown with its own currency word, along with the user name.
    cost.HandleBalanceResponse(XmlStream("<ErrorID>1</ErrorID><Balance>5</Balance>"));
    EXPECT_TRUE(view.labels.empty());
    cost.HandleBalanceResponse(
        XmlStream("<ErrorID>0</ErrorID><Balance> \t 12.50 EUR</Balance><UserName>Ann</UserName>"));
    EXPECT_EQ(Label("USER_BALANCE"), "12.50 EUR");
    EXPECT_EQ(Label("USER_NAME"), "Ann");
}

TEST_F(CallCostTest, RequestEnvelopes) {
    session.accountUser = "1234";
    session.accountPin = "99";
    profile.agentId = "ag";
    profile.dialerId = "d7";
    cost.ResetForCall();
    // After one reset the rate envelope carries TransID 1 and RequestID 139, with the number and
    // DialerID as given.
    const std::string rate = cost.BuildRateEnvelope("01144123");
    EXPECT_NE(rate.find("<RequestID>139</RequestID><TransID>1</TransID>"
                        "<PhoneNumber>01144123</PhoneNumber><DialerID>d7</DialerID></Main></Send>"),
              std::string::npos);
    EXPECT_EQ(rate.find("1234"), std::string::npos);  // credentials go protected
    EXPECT_NE(cost.BuildBalanceEnvelope().find("</PIN><AgentID>ag</AgentID></Main></Send>"),
              std::string::npos);
}

}  // namespace
}  // namespace orvane::services
