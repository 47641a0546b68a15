#pragma once
// Balance, rate and call cost of the main window: the balance and rate requests, their
// answers, the remaining time a call may last and the once-a-second call timer display.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "app/branding_profile.h"
#include "app/client_settings.h"
#include "services/auto_upgrade.h"
#include "services/login_session.h"
#include "services/service_view.h"
#include "services/xml_stream.h"

namespace orvane::services {

class CCallCost final {
  public:
    struct Context {
        const app::ClientSettings& settings;  // dialer settings of the login
        const app::BrandingProfile& profile;
        const LoginSession& session;  // service credentials
        CAutoUpgrade& transfer;
        ServiceView& view;
        std::filesystem::path appDataFolder;  // where "config.xml" and "rate.xml" are written
        std::function<std::time_t()> now = [] { return std::time(nullptr); };
    };

    explicit CCallCost(Context context) : c_(std::move(context)) {}

    // Dialling (or an incoming call) resets the call's values and counts a new transaction.
    void ResetForCall();
    void SetCallActive(bool active) { callActive_ = active; }
    void SetInboundAnswered(bool answered) { inboundAnswered_ = answered; }
    // The call was connected (SIP 200): counting up starts from now.
    void OnConnected() { connectTime_ = c_.now(); }

    // The periodic and after-call balance request; false when skipped (no service address, or
    // a counting-down call in progress).
    bool SendBalanceRequest();
    void OnBalanceResponse();
    void HandleBalanceResponse(const XmlStream& response);

    // The call rings: asks for the rate of the dialled number (already rewritten with the
    // profile's prefixes) when the call-cost mode wants it. False when nothing was sent.
    bool OnRinging(const std::string& dialled_number);
    void OnRateResponse();
    void HandleRateResponse(const XmlStream& response);

    void ComputeRemainingTime(double balance, double rate);
    void ShowInitialRemaining();
    // Timer 100: one second of a connected call.
    void OnCallTimerTick();

    double Balance() const { return balance_; }
    double RatePerMinute() const { return ratePerMinute_; }
    const std::string& Currency() const { return currency_; }
    int32_t MinLoggedTicks() const { return minLoggedTicks_; }
    bool RateKnown() const { return rateKnown_; }
    int32_t RemainingSeconds() const { return remainingSeconds_; }
    int32_t AllowedSeconds() const { return allowedSeconds_; }
    int32_t TicksSinceBalance() const { return ticksSinceBalance_; }
    int32_t CallTicks() const { return callTicks_; }
    int32_t TransactionCounter() const { return transactionCounter_; }
    const std::string& DestinationText() const { return destinationText_; }
    const std::string& RateText() const { return rateText_; }

    std::string BuildBalanceEnvelope() const;
    std::string BuildRateEnvelope(const std::string& dialled_number) const;
    std::filesystem::path BalanceFile() const { return c_.appDataFolder / "config.xml"; }
    std::filesystem::path RateFile() const { return c_.appDataFolder / "rate.xml"; }

  private:
    int32_t CostMode() const { return c_.settings.dialerSettings[app::kCallCostMode]; }
    int32_t DisplayMode() const { return c_.settings.dialerSettings[app::kMainDisplayMode]; }
    bool StartQuery(const std::string& service, const std::string& envelope,
                    const std::filesystem::path& file, uint32_t message);
    // Reads a finished exchange's response into the handler and removes the file.
    void HandleFinished(const std::filesystem::path& file,
                        void (CCallCost::*handler)(const XmlStream&));
    bool CountsUp() const;
    void CountDown(const std::string& label, int32_t selector, int32_t cost_mode);
    void ShowBalance();

    Context c_;
    // Main-window values, all on the window's thread.
    double balance_ = 0;
    double ratePerMinute_ = 0;
    std::string currency_;
    int32_t minLoggedTicks_ = 0;
    bool rateKnown_ = false;
    int32_t remainingSeconds_ = 0;
    int32_t allowedSeconds_ = 0;
    int32_t ticksSinceBalance_ = 0;
    int32_t callTicks_ = 0;
    std::time_t connectTime_ = 0;
    bool inboundAnswered_ = false;
    bool callActive_ = false;
    int32_t transactionCounter_ = 0;
    std::string destinationText_;
    std::string rateText_;
};

}  // namespace orvane::services
