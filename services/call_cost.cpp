/*
 * Tracks a call's cost: it queries the balance and, when ringing, the per-minute rate through the
 * transfer component, reads each answer from its response file when the completion message
 * arrives, and turns balance and rate into seconds left. Each timer tick then shows the elapsed
 * time counting up or the remaining time counting down, depending on the cost mode, and every
 * tenth counted-down tick recomputes the balance from the seconds left. ResetForCall must run for
 * each call, since its transaction counter is what marks older rate answers as stale.
 */
#include "services/call_cost.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "services/call_time_format.h"
#include "services/encrypt.h"
#include "services/number_text.h"
#include "services/response_file.h"
#include "services/service_messages.h"
#include "services/xml_request.h"
#include "skin/messages_map.h"

namespace orvane::services {
namespace {

constexpr size_t kValueCapacity = kErrorIdCapacity;
constexpr int32_t kTicksPerBalanceUpdate = 10;
// Decimal prices are not exact in binary: 60 x 0.70 / 0.07 must give 600 seconds, not 599.
constexpr double kWholeSecondTolerance = 1e-9;

std::string Text(const char* key) {
    return skin::CMessagesMap::Instance().GetText(key);
}

bool OneOf(int32_t value, std::initializer_list<int32_t> set) {
    for (int32_t v : set) {
        if (v == value) {
            return true;
        }
    }
    return false;
}

// NaN gives 0 and values at or below INT32_MIN give INT32_MIN; e.g. 1e12 seconds gives INT32_MAX.
int32_t ClampToInt32(double seconds) {
    if (!(seconds > INT32_MIN)) {
        return seconds != seconds ? 0 : INT32_MIN;
    }
    if (seconds >= INT32_MAX) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(seconds);
}

}  // namespace

void CCallCost::ResetForCall() {
    rateKnown_ = false;
    inboundAnswered_ = false;
    ticksSinceBalance_ = 0;
    ratePerMinute_ = 0;
    remainingSeconds_ = 0;
    minLoggedTicks_ = 0;
    callTicks_ = 0;
    destinationText_.clear();
    rateText_.clear();
    // TransID carries this counter, so a rate answer for an earlier call no longer matches and is
    // dropped.
    ++transactionCounter_;
}

std::string CCallCost::BuildBalanceEnvelope() const {
    return EnvelopeA({
        {"UserID", CEncrypt::Protect(c_.session.accountUser)},
        {"PIN", CEncrypt::Protect(c_.session.accountPin)},
        {"AgentID", c_.profile.agentId},
    });
}

std::string CCallCost::BuildRateEnvelope(const std::string& dialled_number) const {
    return EnvelopeA({
        {"UserID", CEncrypt::Protect(c_.session.accountUser)},
        {"PIN", CEncrypt::Protect(c_.session.accountPin)},
        {"RequestID", kRequestRate},
        {"TransID", std::to_string(transactionCounter_)},
        {"PhoneNumber", dialled_number},
        {"DialerID", c_.profile.dialerId},
    });
}

bool CCallCost::SendBalanceRequest() {
    if (c_.profile.xmlUrl.empty()) {
        return false;
    }
    // No balance query during an active call that is not an answered inbound one, in cost modes 2,
    // 3, 5 and 6.
    if (callActive_ && !inboundAnswered_ && OneOf(CostMode(), {2, 3, 5, 6})) {
        return false;
    }
    return StartQuery(c_.profile.balanceUrl, BuildBalanceEnvelope(), BalanceFile(),
                      WM_BALANCE_RESPONSE);
}

void CCallCost::OnBalanceResponse() {
    HandleFinished(BalanceFile(), &CCallCost::HandleBalanceResponse);
}

void CCallCost::HandleBalanceResponse(const XmlStream& response) {
    // A missing ErrorID also compares unequal to "0", so only an explicit success is shown.
    if (response.Element("ErrorID", kValueCapacity) != "0") {
        return;
    }
    if (auto balance = response.Element("Balance", kValueCapacity)) {
        c_.view.SetLabelText("USER_BALANCE", std::string(TrimLeft(*balance)));
    }
    if (auto name = response.Element("UserName", kListElementCapacity)) {
        c_.view.SetLabelText("USER_NAME", *name);
    }
}

bool CCallCost::OnRinging(const std::string& dialled_number) {
    // Only cost modes 2, 3, 5, 6 and 7 look up a rate, and never for an answered inbound call.
    if (inboundAnswered_ || !OneOf(CostMode(), {2, 3, 5, 6, 7})) {
        return false;
    }
    if (c_.profile.xmlUrl.empty()) {
        return false;
    }
    return StartQuery(c_.profile.rateUrl, BuildRateEnvelope(dialled_number), RateFile(),
                      WM_RATE_RESPONSE);
}

bool CCallCost::StartQuery(const std::string& service, const std::string& envelope,
                           const std::filesystem::path& file, uint32_t message) {
    // Get returns the empty text when nothing was started, for an unsupported address scheme.
    return !c_.transfer.Get(GetRequestAddress(service, envelope), file.string(), message).empty();
}

void CCallCost::HandleFinished(const std::filesystem::path& file,
                               void (CCallCost::*handler)(const XmlStream&)) {
    // Made before any return, so it is in scope on every path out, failed transfers included.
    ResponseFileGuard remove_file(file);
    if (c_.transfer.Status() != kTransferSucceeded) {
        return;
    }
    if (auto response = LoadResponse(file)) {
        (this->*handler)(*response);
    }
}

void CCallCost::OnRateResponse() {
    HandleFinished(RateFile(), &CCallCost::HandleRateResponse);
}

void CCallCost::HandleRateResponse(const XmlStream& response) {
    const auto error_id = response.Element("ErrorID", kValueCapacity);
    if (error_id != "0") {
        // A present non-zero ErrorID shows the calculating text; a missing one leaves the timer
        // label alone.
        if (error_id) {
            c_.view.SetLabelText("CALL_TIMER", Text("TIMER_CALCUKTE_MESS"));
        }
        return;
    }
    // A reply without TransID is not checked against the counter.
    if (auto trans_id = response.Element("TransID", kValueCapacity)) {
        if (TextToInt(*trans_id) != transactionCounter_) {
            return;  // the answer to an earlier call
        }
    }
    // All four are required; without one the display stays as it is.
    const auto balance = response.Element("Balance", kValueCapacity);
    const auto currency = response.Element("BalanceCurrency", kValueCapacity);
    const auto rate = response.Element("Rate", kValueCapacity);
    const auto grace = response.Element("Grace", kValueCapacity);
    if (!balance || !currency || !rate || !grace) {
        return;
    }
    currency_ = *currency;
    minLoggedTicks_ = TextToInt(*grace);
    ComputeRemainingTime(TextToDouble(*balance), TextToDouble(*rate));

    if (auto description = response.Element("Description", kListElementCapacity)) {
        c_.view.SetLabelText("RATE_DESC", Text("RATE_STRING_BEFORE") + " " + currency_ + " " +
                                              FixedText(ratePerMinute_, 3) + " " +
                                              Text("RATE_STRING_AFTER"));
        c_.view.SetLabelText("DESTINATION_DESC", *description);
        destinationText_ = *description;
        // rateText_ keeps two decimals while the label above shows three.
        rateText_ = currency_ + " " + FixedText(ratePerMinute_, 2);
    }
    // In mode 3 the timer counts up, so no starting remaining time is shown.
    if (CostMode() != 3) {
        ShowInitialRemaining();
    }
}

void CCallCost::ComputeRemainingTime(double balance, double rate) {
    balance_ = balance;
    ratePerMinute_ = rate;
    rateKnown_ = true;
    if (rate == 0) {
        remainingSeconds_ = 0;
    } else {
        // Example: balance 0.70 at rate 0.07 gives 600 s; with 3 ticks already counted since the
        // last update, 597 remain.
        const double seconds = std::trunc(60.0 * balance / rate + kWholeSecondTolerance);
        remainingSeconds_ = ClampToInt32(seconds - ticksSinceBalance_);
    }
    // allowedSeconds_ keeps the value from before the clamp below, so it can be negative.
    allowedSeconds_ = remainingSeconds_;
    if (remainingSeconds_ < 0) {
        remainingSeconds_ = 0;
    }
    // The balance is restated from the whole seconds: 597 s at 0.07 gives 0.6965; a zero rate
    // gives 0.
    balance_ = rate * remainingSeconds_ / 60.0;
    ShowBalance();
}

void CCallCost::ShowBalance() {
    c_.view.SetLabelText("USER_BALANCE", currency_ + " " + FixedText(balance_, 2) + "\n");
}

void CCallCost::ShowInitialRemaining() {
    // While a call is already active, only the calculating text is shown here.
    if (!rateKnown_ || callActive_) {
        c_.view.SetLabelText("CALL_TIMER", Text("TIMER_CALCUKTE_MESS"));
        return;
    }
    c_.view.SetLabelText("CALL_TIMER", FormatInitialRemaining(remainingSeconds_, DisplayMode()));
}

bool CCallCost::CountsUp() const {
    return inboundAnswered_ || OneOf(CostMode(), {1, 3, 5});
}

void CCallCost::OnCallTimerTick() {
    ++callTicks_;
    // A clock set back during the call shows 0, not a negative duration.
    const int32_t duration =
        static_cast<int32_t>(std::clamp<std::time_t>(c_.now() - connectTime_, 0, INT32_MAX));
    const int32_t main_selector = MainTimerSelector(DisplayMode());
    if (CountsUp()) {
        c_.view.SetLabelText("CALL_TIMER",
                             FormatCountUp(duration, main_selector, CostMode(), allowedSeconds_));
        return;
    }
    // Mode 7 shows the elapsed time on the main timer and counts down on the second one in mode
    // 2's format.
    if (CostMode() == 7) {
        c_.view.SetLabelText("CALL_TIMER", FormatCountUp(duration, main_selector, 7, 0));
        CountDown("CALL_TIMER_2", SecondTimerSelector(DisplayMode()), 2);
        return;
    }
    CountDown("CALL_TIMER", main_selector, CostMode());
}

void CCallCost::CountDown(const std::string& label, int32_t selector, int32_t cost_mode) {
    ++ticksSinceBalance_;
    if (!rateKnown_) {
        c_.view.SetLabelText(label, Text("TIMER_CALCUKTE_MESS"));
    } else {
        if (remainingSeconds_ < 0) {
            remainingSeconds_ = 0;
            balance_ = 0;
        }
        // Shown before decrementing, so the first tick displays the full remaining time.
        c_.view.SetLabelText(
            label, FormatCountDown(remainingSeconds_, selector, cost_mode, allowedSeconds_));
        --remainingSeconds_;
    }
    // ticksSinceBalance_ also runs while the rate is unknown, so ComputeRemainingTime subtracts
    // the ticks since the last reset from a rate that arrives mid-call.
    if (ticksSinceBalance_ < kTicksPerBalanceUpdate) {
        return;
    }
    ticksSinceBalance_ = 0;
    if (!rateKnown_) {
        return;  // no rate: nothing to work the balance out from
    }
    // E.g. 540 s left at 0.07 per minute gives 0.63.
    balance_ = remainingSeconds_ > 0 ? remainingSeconds_ / 60.0 * ratePerMinute_ : 0.0;
    if (c_.settings.dialerSettings[app::kBalanceUpdate] == 1) {
        ShowBalance();
    }
}

}  // namespace orvane::services
