/*
 * Checks how ProxyList builds its site host names from the skin file's SIPPROXY section and
 * resolves them.
 */
#include "app/proxy_list.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using orvane::app::ProxyList;

TEST(ProxyList, HostsFollowTheSkinsBaseHostAndDomain) {
    const struct {
        const char* section;
        const char* site1;
        const char* site6;
    } cases[] = {
        {"[SIPPROXY]\nbasehost=sip\ndomain=example.net\n", "sip1.example.net", "sip6.example.net"},
        // A dotted address prefix without a domain: the site number completes the address.
        {"[SIPPROXY]\nbasehost=127.0.0.\ndomain=\n", "127.0.0.1", "127.0.0.6"},
        {"[SIPPROXY]\nbasehost=\ndomain=\n", "1.", "6."},
        {"[SIPPROXY]\nbasehost=voip\ndomain=\n", "voip1.", "voip6."},
    };
    for (const auto& c : cases) {
        const orvane::test::TempDir dir;
        orvane::test::writeFile(dir.path() / "settings_skin.ini", c.section);
        const ProxyList list = ProxyList::FromSkinFile(dir.path() / "settings_skin.ini");
        // at takes a zero-based index, so index 0 is site 1 and index 5 is site 6.
        EXPECT_EQ(list.at(0).host, c.site1) << c.section;
        EXPECT_EQ(list.at(5).host, c.site6) << c.section;
    }
}

TEST(ProxyList, TheDemoProvidersSiteResolvesToLoopback) {
    const orvane::test::TempDir dir;
    orvane::test::writeFile(dir.path() / "settings_skin.ini",
                            "[SIPPROXY]\nbasehost=127.0.0.\ndomain=\n");
    // ResolveAddress(0) resolves site 1's host, here already a literal address.
    EXPECT_EQ(ProxyList::FromSkinFile(dir.path() / "settings_skin.ini").ResolveAddress(0),
              "127.0.0.1");
}

}  // namespace
