// Arbitrary bytes as a login, balance or rate answer: the handlers apply what they find and
// never crash, whatever the elements hold.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/call_cost.h"
#include "services/login_service.h"
#include "tests/support/recording_service_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvane;
    const std::string text(reinterpret_cast<const char*>(data), size);

    app::ClientSettings settings;
    app::BrandingProfile profile;  // no service address: nothing goes on the network
    services::LoginSession session;
    platform::RecordingTarget window;
    services::CAutoUpgrade transfer({&window, nullptr, {}});
    test::RecordingServiceView view;
    view.loginDialogCode = (size % 2 == 0) ? 100 : 1;
    test::RecordingPhoneService phone;
    services::CLoginService login(
        {settings, profile, session, transfer, &window, view, phone, "/nonexistent"});
    login.HandleResponse(services::XmlStream(text));

    services::CCallCost cost({settings, profile, session, transfer, view, "/nonexistent",
                              [] { return std::time_t{1000}; }});
    cost.ResetForCall();
    cost.HandleBalanceResponse(services::XmlStream(text));
    cost.HandleRateResponse(services::XmlStream(text));
    cost.ShowInitialRemaining();
    cost.OnConnected();
    for (int i = 0; i < 12; ++i) {
        cost.OnCallTimerTick();
    }
    if (session.tunnelProfile != 0 && settings.vpnServer1.host.size() > 255) {
        std::abort();
    }
    return 0;
}
