/*
 * Builds protected account-page addresses and opens them, or a login promotion, in the browser
 * window, reading the promotion's placement from its comma-separated size text.
 */
#include "services/account_pages.h"

#include <cstdlib>

#include "services/encrypt.h"

namespace orvane::services {

std::string AccountPageAddress(const std::string& base, const AccountCredentials& credentials,
                               int page_number) {
    // The credentials travel only inside the protected d parameter; page 39 adds urlid=39 before
    // protection.
    const std::string parameters = "uid=" + credentials.user + ";pin=" + credentials.pin +
                                   ";dialerid=" + credentials.dialerId +
                                   ";urlid=" + std::to_string(page_number);
    return base + "?d=" + CEncrypt::Protect(parameters);
}

void OpenAccountPage(BrowserView& browser, const AccountCredentials& credentials,
                     const std::string& base, int page_number, const std::string& title, int width,
                     int height) {
    browser.OpenBrowser(AccountPageAddress(base, credentials, page_number), title,
                        {0, 0, width, height});
}

BrowserPlacement PromotionPlacement(const std::string& size) {
    BrowserPlacement placement{0, 0, 500, 400};
    int* fields[] = {&placement.x, &placement.y, &placement.width, &placement.height};
    size_t at = 0;
    // Example "10,20": x=10, y=20, then at becomes 6, past the length 5, so width and height keep
    // 500 and 400; an empty item, as in ",5", keeps its default.
    for (int* field : fields) {
        if (at > size.size()) {
            break;
        }
        const size_t end = size.find(',', at);
        const std::string item = size.substr(at, end == std::string::npos ? end : end - at);
        if (!item.empty()) {
            *field = std::atoi(item.c_str());
        }
        // Past the last comma, at moves beyond the text so the next field stops the loop.
        at = end == std::string::npos ? size.size() + 1 : end + 1;
    }
    return placement;
}

void ShowPromotion(BrowserView& browser, const std::string& url, const std::string& size,
                   const std::string& title) {
    if (url.empty()) {
        return;
    }
    browser.OpenBrowser(url, title, PromotionPlacement(size));
}

}  // namespace orvane::services
