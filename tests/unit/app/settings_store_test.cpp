/*
 * Tests LoadSettings, SaveSettings, StoreCredentials and ApplyPortRule on a settings key in a
 * temporary registry. The fixture's proxy sites get hosts 1., 2. and so on, each with a stored
 * address 10.0.0.N. context supplies a fake resolver and fixed ring-tone lists, so no result
 * depends on the network. LoadSettings returns true only when every value it needs was found.
 */
#include "app/settings_store.h"

#include <gtest/gtest.h>

#include "services/encrypt.h"
#include "settings_fixture.h"

using namespace orvane::app;

namespace {

class SettingsStoreTest : public ::testing::Test, protected orvane::test::SettingsKeyFixture {
  protected:
    SettingsStoreTest() : proxies_(ProxyList::FromSkinFile(dir() / "settings_skin.ini")) {
        for (size_t i = 0; i < proxies_.size(); ++i) {
            proxies_.setStoredAddress(i, "10.0.0." + std::to_string(i + 1));
        }
    }
    SettingsContext context() {
        SettingsContext c{profile_, proxies_, ResolveFirstIPv4, {}};
        c.resolve = [](const std::string& host) -> std::optional<std::string> {
            // Only site 2's host resolves, so index 1 is the one case with a resolved address.
            if (host == "2.") {
                return "192.0.2.2";
            }
            return std::nullopt;
        };
        c.buildRingToneLists = [](ClientSettings& s) {
            // Three tones in all, so ring-tone indexes 0 to 2 are valid.
            s.builtInRingTones = {"a", "b"};
            s.downloadedRingTones = {"c"};
        };
        return c;
    }
    std::unique_ptr<CLoadReg> withDefaults() {
        return open(std::filesystem::path(ORVANE_SOURCE_DIR) / "assets/defaults.reg");
    }

    BrandingProfile profile_;
    ProxyList proxies_;
};

}  // namespace

TEST_F(SettingsStoreTest, InstallerDefaultsGiveACompleteLoad) {
    auto key = withDefaults();
    ClientSettings s;
    EXPECT_TRUE(LoadSettings(*key, context(), s));
    EXPECT_EQ(s.sipProxyPort, 5070);
    EXPECT_EQ(s.bandwidth, 1);
    EXPECT_EQ(s.ptime, s.ptimeMedium);
    EXPECT_EQ(s.jitterBuffer, s.jbMedium);
    EXPECT_EQ(s.xmlLoginMode, 1);
    EXPECT_EQ(s.md, kCredentialsEnabledMd);
    EXPECT_EQ(s.sipProxyAddress, "10.0.0.1");  // "1." does not resolve: the stored address
}

TEST_F(SettingsStoreTest, AnEmptyKeyIsIncompleteAndKeepsFields) {
    auto key = open();
    ClientSettings s;
    s.codec = 3;
    s.localPort = 7000;
    EXPECT_FALSE(LoadSettings(*key, context(), s));
    EXPECT_EQ(s.codec, 3);
    EXPECT_EQ(s.localPort, 7000);
    // vpnDestPort 9050 and bandwidth 1 come from ClientSettings itself, untouched by the empty
    // key.
    EXPECT_EQ(s.vpnDestPort, 9050);
    EXPECT_EQ(s.bandwidth, 1);
}

TEST_F(SettingsStoreTest, ProxyIndexIsCheckedAgainstTheList) {
    const struct {
        uint32_t stored;
        int32_t loaded;
    } cases[] = {{5, 5}, {6, 0}, {0xffffffff, 0}, {1, 1}};
    for (const auto& c : cases) {
        auto key = withDefaults();
        ASSERT_TRUE(key->WriteDword("SIPProxy", c.stored));
        ClientSettings s;
        LoadSettings(*key, context(), s);
        EXPECT_EQ(s.sipProxy, c.loaded) << c.stored;
        if (c.loaded == 1) {
            EXPECT_EQ(s.sipProxyAddress, "192.0.2.2");
        }
    }
}

TEST_F(SettingsStoreTest, TunnelEncodingFallsBackWhenAnyNumberIsMissing) {
    auto key = open();
    ASSERT_TRUE(key->WriteDword("P1", 7));
    ASSERT_TRUE(key->WriteDword("P3", 9));
    ClientSettings s;
    LoadSettings(*key, context(), s);
    // With P2 missing, all three fall back to 1, 1, 0, not just P2.
    EXPECT_EQ(std::tie(s.p1, s.p2, s.p3), std::make_tuple(1, 1, 0));
    ASSERT_TRUE(key->WriteDword("P2", 8));
    LoadSettings(*key, context(), s);
    EXPECT_EQ(std::tie(s.p1, s.p2, s.p3), std::make_tuple(7, 8, 9));
}

TEST_F(SettingsStoreTest, PortRuleMovesTheTunnelOffTheSipPort) {
    const struct {
        // With the tunnel on and both ports equal, 5060 moves up to 5062 while 65000 and 64998
        // move down by two; a tunnel that is off or ports that already differ are kept.
        int32_t activated, local, vpn, expected;
    } cases[] = {{1, 5060, 5060, 5062},
                 {1, 65000, 65000, 64998},
                 {1, 64998, 64998, 64996},
                 {0, 5060, 5060, 5060},
                 {1, 5060, 5070, 5070}};
    for (const auto& c : cases) {
        ClientSettings s;
        s.vpnActivated = c.activated;
        s.localPort = c.local;
        s.vpnPort = c.vpn;
        ApplyPortRule(s);
        EXPECT_EQ(s.vpnPort, c.expected) << c.local << " " << c.vpn;
    }
}

TEST_F(SettingsStoreTest, XmlLoginModeFollowsTheProfile) {
    const struct {
        const char* loginXml;
        const char* nocTest;
        int32_t xml, noc;
    } cases[] = {{"y", "y", 1, 0}, {"n", "n", 0, 0}, {"n", "y", 0, 1}};
    for (const auto& c : cases) {
        auto key = withDefaults();
        ASSERT_TRUE(key->WriteString("VPNDestIP", "198.51.100.7"));
        profile_.loginXml = c.loginXml;
        profile_.nocTest = c.nocTest;
        ClientSettings s;
        LoadSettings(*key, context(), s);
        EXPECT_EQ(s.xmlLoginMode, c.xml) << c.loginXml << c.nocTest;
        EXPECT_EQ(s.nocTestMode, c.noc) << c.loginXml << c.nocTest;
        EXPECT_EQ(s.vpnDestIp, c.noc ? "198.51.100.7" : "");
    }
}

TEST_F(SettingsStoreTest, RingToneIndexPastTheListsIsReset) {
    auto key = withDefaults();
    ClientSettings s;
    ASSERT_TRUE(key->WriteDword("rt", 2));
    LoadSettings(*key, context(), s);
    // Index 2 is the last of the three tones and stays; 3 is past both lists and is reset to 0.
    EXPECT_EQ(s.rt, 2);
    ASSERT_TRUE(key->WriteDword("rt", 3));
    LoadSettings(*key, context(), s);
    EXPECT_EQ(s.rt, 0);
}

TEST_F(SettingsStoreTest, SaveWritesWhatTheDialogEditsAndReadsBack) {
    auto key = withDefaults();
    ClientSettings s;
    LoadSettings(*key, context(), s);
    s.sipProxy = 1;
    s.audioDevIndex = 21;
    s.codec = 2;
    s.localPort = 5080;
    s.audioDevice = "USB Headset";
    s.vpnActivated = 1;
    s.vpnPort = 5090;
    ASSERT_TRUE(SaveSettings(*key, context(), s));
    // Saving also resolves the chosen site again: index 1 has host 2., which resolves.
    EXPECT_EQ(s.sipProxyAddress, "192.0.2.2");
    ClientSettings again;
    LoadSettings(*key, context(), again);
    EXPECT_EQ(again.sipProxy, 1);
    EXPECT_EQ(again.audioDevIndex, 0);  // outside 0..20
    EXPECT_EQ(again.codec, 2);
    EXPECT_EQ(again.localPort, 5080);
    EXPECT_EQ(again.audioDevice, "USB Headset");
    EXPECT_EQ(again.vpnPort, 5090);
}

TEST_F(SettingsStoreTest, RememberedCredentialsNeedTheSwitch) {
    auto key = withDefaults();
    ClientSettings s;
    LoadSettings(*key, context(), s);
    s.userId = "alice";
    // The pin holds a colon; loading splits only at the first one, giving alice and 12:34.
    s.pin = "12:34";
    ASSERT_TRUE(StoreCredentials(*key, s, true));
    EXPECT_TRUE(s.credentialsStored);
    std::string stored;
    ASSERT_TRUE(key->ReadString("UID", stored));
    // UID holds the protected user:pin pair, not the two fields separately.
    EXPECT_EQ(stored, orvane::services::CEncrypt::Protect("alice:12:34"));

    ClientSettings loaded;
    LoadSettings(*key, context(), loaded);
    EXPECT_EQ(loaded.userId, "alice");
    EXPECT_EQ(loaded.pin, "12:34");
    EXPECT_EQ(loaded.chkBox, 1);

    // Not remembering writes an empty UID instead of deleting it.
    ASSERT_TRUE(StoreCredentials(*key, s, false));
    ASSERT_TRUE(key->ReadString("UID", stored));
    EXPECT_EQ(stored, "");

    // Another MD: UID is neither written nor read.
    ASSERT_TRUE(key->WriteString("UID", orvane::services::CEncrypt::Protect("bob:1")));
    ASSERT_TRUE(key->WriteDword("MD", 1));
    ClientSettings other;
    LoadSettings(*key, context(), other);
    EXPECT_EQ(other.userId, "");
    other.userId = "carol";
    other.pin = "9";
    // With MD not kCredentialsEnabledMd the call still succeeds but leaves bob's stored pair in
    // place.
    ASSERT_TRUE(StoreCredentials(*key, other, true));
    ASSERT_TRUE(key->ReadString("UID", stored));
    EXPECT_EQ(stored, orvane::services::CEncrypt::Protect("bob:1"));
}

TEST_F(SettingsStoreTest, StoredPairsWithTheColonAtAnEndAreIgnored) {
    // A colon first or last, or none at all, makes the pair unusable, so userId keeps its old
    // value.
    for (const char* pair : {":pin", "user:", "nocolon"}) {
        auto key = withDefaults();
        ASSERT_TRUE(key->WriteString("UID", orvane::services::CEncrypt::Protect(pair)));
        ClientSettings s;
        s.userId = "keep";
        LoadSettings(*key, context(), s);
        EXPECT_EQ(s.userId, "keep") << pair;
    }
}
