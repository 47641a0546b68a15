/*
 * Reads and writes ClientSettings value by value through a CLoadReg key. LoadSettings passes one
 * SettingsReader through all its reads, so a missing required value marks the load incomplete
 * while the later reads still run. Derived fields are computed only after the values they depend
 * on: proxy address, ptime and jitter buffer, login mode, ring tone index and tunnel port.
 * SaveSettings writes only the dialog's fields and keeps writing after a failure.
 */
#include "app/settings_store.h"

#include <algorithm>

namespace orvane::app {
namespace {

// Reads helpers that record whether every value without a default was present.
class SettingsReader {
  public:
    explicit SettingsReader(const CLoadReg& key) : key_(key) {}

    // Absent: the field keeps its value and the load is incomplete.
    void required(const char* name, int32_t& field) {
        uint32_t value = 0;
        if (key_.ReadDword(name, value)) {
            field = static_cast<int32_t>(value);
        } else {
            complete_ = false;
        }
    }
    void required(const char* name, std::string& field) {
        if (!key_.ReadString(name, field)) {
            complete_ = false;
        }
    }
    // Absent: the field takes the default.
    void withDefault(const char* name, int32_t& field, int32_t fallback) {
        uint32_t value = 0;
        // A missing VPNDestPort yields 9050, while a stored 0 stays 0.
        field = key_.ReadDword(name, value) ? static_cast<int32_t>(value) : fallback;
    }
    // Unlike required, a missing value here does not mark the load incomplete; the caller decides
    // what to do.
    bool present(const char* name, int32_t& field) {
        uint32_t value = 0;
        if (!key_.ReadDword(name, value)) {
            return false;
        }
        field = static_cast<int32_t>(value);
        return true;
    }
    void markIncomplete() { complete_ = false; }
    bool complete() const { return complete_; }

  private:
    const CLoadReg& key_;
    bool complete_ = true;
};

void selectBandwidthClass(ClientSettings& s) {
    // Must run after the six JB and Ptime reads; a bandwidth outside 0..2 leaves ptime and
    // jitterBuffer as they were.
    switch (s.bandwidth) {
        case 0:
            s.ptime = s.ptimeLow, s.jitterBuffer = s.jbLow;
            break;
        case 1:
            s.ptime = s.ptimeMedium, s.jitterBuffer = s.jbMedium;
            break;
        case 2:
            s.ptime = s.ptimeHigh, s.jitterBuffer = s.jbHigh;
            break;
        default:
            break;
    }
}

void readModeFlags(const CLoadReg& key, const BrandingProfile& profile, SettingsReader& reader,
                   ClientSettings& s) {
    std::string xml_login;
    // Only the presence of XmlLogin matters, never its text. When it is absent, the mode flags
    // keep their previous values and the load is incomplete.
    if (!key.ReadString("XmlLogin", xml_login)) {
        reader.markIncomplete();
        return;
    }
    s.xmlLoginMode = 1;
    s.nocTestMode = 0;
    // The branding profile decides the mode: only loginXml "n" turns XML login off, and nocTest
    // "y" counts only in that case.
    if (profile.loginXml == "n") {
        s.xmlLoginMode = 0;
        if (profile.nocTest == "y") {
            s.nocTestMode = 1;
        }
    }
    // The tunnel destination is read only in NOC test mode, and it is cleared there when missing.
    if (s.nocTestMode == 1 && !key.ReadString("VPNDestIP", s.vpnDestIp)) {
        s.vpnDestIp.clear();
    }
}

}  // namespace

bool LoadSettings(const CLoadReg& key, const SettingsContext& context, ClientSettings& s) {
    SettingsReader reader(key);
    if (reader.present("SIPProxy", s.sipProxy)) {
        // An out-of-range index, such as 7 with six entries or any negative value, becomes 0
        // before resolving.
        if (s.sipProxy < 0 || static_cast<size_t>(s.sipProxy) >= context.proxies.size()) {
            s.sipProxy = 0;
        }
        s.sipProxyAddress =
            context.proxies.ResolveAddress(static_cast<size_t>(s.sipProxy), context.resolve);
    } else {
        reader.markIncomplete();
    }
    reader.withDefault("ChkBox", s.chkBox, 0);
    if (s.chkBox != 0 && s.chkBox != 1) {
        s.chkBox = 0;
    }
    reader.required("SIPProxyPort", s.sipProxyPort);
    reader.withDefault("ShowLoginOnly", s.showLoginOnly, 0);
    reader.withDefault("AudioDevIndex", s.audioDevIndex, 0);
    reader.required("Codec", s.codec);
    // Bandwidth defaults to 1 without making the load incomplete when absent.
    s.bandwidth = 1;
    reader.present("Bandwidth", s.bandwidth);
    reader.required("JBLow", s.jbLow);
    reader.required("PtimeLow", s.ptimeLow);
    reader.required("JBMedium", s.jbMedium);
    reader.required("PtimeMedium", s.ptimeMedium);
    reader.required("JBHigh", s.jbHigh);
    reader.required("PtimeHigh", s.ptimeHigh);
    selectBandwidthClass(s);

    reader.withDefault("VPNDestPort", s.vpnDestPort, 9050);
    // P1 to P3 are taken only as a set: if any one is missing, all three fall back to 1, 1, 0.
    int32_t p1 = 0, p2 = 0, p3 = 0;
    const bool have_p1 = reader.present("P1", p1);
    const bool have_p2 = reader.present("P2", p2);
    const bool have_p3 = reader.present("P3", p3);
    if (have_p1 && have_p2 && have_p3) {
        s.p1 = p1, s.p2 = p2, s.p3 = p3;
    } else {
        s.p1 = 1, s.p2 = 1, s.p3 = 0;
    }
    reader.required("SelectionSIPProxyPort1", s.selectionSipProxyPort[0]);
    reader.required("SelectionSIPProxyPort2", s.selectionSipProxyPort[1]);
    reader.required("SelectionSIPProxyPort3", s.selectionSipProxyPort[2]);
    reader.required("LocalPort", s.localPort);
    reader.required("RTPPortLow", s.rtpPortLow);
    reader.required("RTPPortHigh", s.rtpPortHigh);
    reader.required("MD", s.md);
    // Runs after MD is read, as LoadStoredCredentials below must, because that call checks MD; its
    // result does not affect completeness.
    readModeFlags(key, context.profile, reader, s);

    reader.required("AudioDevice", s.audioDevice);
    reader.withDefault("rt", s.rt, 0);
    LoadStoredCredentials(key, s);
    reader.withDefault("VPNActivated", s.vpnActivated, 0);
    reader.withDefault("IsOnlySelectedCodec", s.isOnlySelectedCodec, 0);
    reader.withDefault("VPNPort", s.vpnPort, 0);
    if (context.buildRingToneLists) {
        context.buildRingToneLists(s);
    }
    // Bounded only after the lists are built; with no builder or with empty lists, tones is 0 and
    // rt always becomes 0.
    const size_t tones = s.builtInRingTones.size() + s.downloadedRingTones.size();
    if (s.rt < 0 || static_cast<size_t>(s.rt) >= tones) {
        s.rt = 0;
    }
    ApplyPortRule(s);
    return reader.complete();
}

bool SaveSettings(CLoadReg& key, const SettingsContext& context, ClientSettings& s) {
    bool ok = true;
    // Records any failure in ok but still performs the write, so one failed value does not stop
    // the rest.
    const auto write = [&](const char* name, int32_t value) {
        const bool written = key.WriteDword(name, static_cast<uint32_t>(value));
        ok = ok && written;
        return written;
    };
    // The cached proxy address is refreshed only when the index was written and lies within the
    // list.
    if (write("SIPProxy", s.sipProxy) && s.sipProxy >= 0 &&
        static_cast<size_t>(s.sipProxy) < context.proxies.size()) {
        s.sipProxyAddress =
            context.proxies.ResolveAddress(static_cast<size_t>(s.sipProxy), context.resolve);
    }
    // An index outside 0..20 is stored as 0, while the in-memory value is left as it was.
    write("AudioDevIndex", s.audioDevIndex >= 0 && s.audioDevIndex <= 20 ? s.audioDevIndex : 0);
    write("SIPProxyPort", s.sipProxyPort);
    write("Codec", s.codec);
    write("Bandwidth", s.bandwidth);
    write("LocalPort", s.localPort);
    write("RTPPortLow", s.rtpPortLow);
    write("RTPPortHigh", s.rtpPortHigh);
    // The write comes before && so it runs even after an earlier failure.
    ok = key.WriteString("AudioDevice", s.audioDevice) && ok;
    write("SIPProxyPort", s.sipProxyPort);
    write("VPNActivated", s.vpnActivated);
    write("IsOnlySelectedCodec", s.isOnlySelectedCodec);
    write("rt", s.rt);
    write("VPNPort", s.vpnPort);
    return ok;
}

void ApplyPortRule(ClientSettings& s) {
    if (s.vpnActivated == 0 || s.vpnPort != s.localPort) {
        return;
    }
    // Moves two ports away, downward at the top of the range so the result never exceeds 64999:
    // 5060 becomes 5062, and 64998 becomes 64996.
    s.vpnPort = s.vpnPort >= 64998 ? s.vpnPort - 2 : s.vpnPort + 2;
}

}  // namespace orvane::app
