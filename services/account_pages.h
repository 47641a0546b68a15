#pragma once
// The provider's web pages for the account (text messages, ring tones, link-menu entries) and
// the promotion of the login answer, opened in the browser window.

#include <string>

#include "services/content_view.h"

namespace orvane::services {

// Page numbers on the message-centre address.
inline constexpr int kTextMessagesPage = 39;
inline constexpr int kRingTonesPage = 40;

struct AccountCredentials {
    std::string user;  // the service credentials of the login
    std::string pin;
    std::string dialerId;
};

// base + "?d=" + the protected "uid=...;pin=...;dialerid=...;urlid=N".
std::string AccountPageAddress(const std::string& base, const AccountCredentials& credentials,
                               int page_number);

// Builds the address and opens it in the browser window at 0,0 with the size given.
void OpenAccountPage(BrowserView& browser, const AccountCredentials& credentials,
                     const std::string& base, int page_number, const std::string& title, int width,
                     int height);

// PromoSize: four ","-separated integers (x, y, width, height); missing ones keep the defaults
// 0, 0, 500, 400.
BrowserPlacement PromotionPlacement(const std::string& size);

// Opens the promotion when the login gave its address.
void ShowPromotion(BrowserView& browser, const std::string& url, const std::string& size,
                   const std::string& title);

}  // namespace orvane::services
