/*
 * Builds the SIP engine's configuration from the stored client settings, copying fields and
 * filling defaults. Ports that are zero or negative fall back to 5060, or 3478 for STUN, and an
 * RTP range whose high end is not above the low end is widened.
 */
#include "ui/core/engine_settings.h"

#include "media/codec_table.h"

namespace orvane::ui {

sip::EngineConfig EngineConfigFromSettings(const app::ClientSettings& s) {
    sip::EngineConfig config;
    config.proxyHost = s.sipProxyAddress;
    // Each port check uses > 0, so a negative stored port also gets 5060.
    config.proxyPort = s.sipProxyPort > 0 ? s.sipProxyPort : 5060;
    config.localSipPort = s.localPort > 0 ? s.localPort : 5060;
    config.rtpLowPort = s.rtpPortLow;
    config.rtpHighPort = s.rtpPortHigh;
    const auto table = media::codecTable();
    // The stored codec is an index into the codec table; an index outside the table uses
    // preference class 2.
    config.codecPreferenceClass = s.codec >= 0 && s.codec < static_cast<int>(table.size())
                                      ? table[static_cast<size_t>(s.codec)].preference_class
                                      : 2;
    config.onlySelectedCodec = s.isOnlySelectedCodec != 0;
    config.relayPort = s.vpnPort;
    config.tunnelProfile1 = {s.vpnServer1.host, s.vpnServer1.port};
    config.tunnelProfile2 = {s.vpnServer2.host, s.vpnServer2.port};
    config.tunnel = s.vpnActivated != 0;
    config.audioDeviceName = s.audioDevice;
    config.audioDeviceIndex = s.audioDevIndex;
    // A ptime of zero or below leaves the engine config's own value in place.
    if (s.ptime > 0) {
        config.ptime = s.ptime;
    }
    config.stunHost = s.stunServerHost;
    config.stunPort = s.stunServerPort > 0 ? s.stunServerPort : 3478;
    // STUN is turned on exactly when a host is given; the port alone does not turn it on.
    config.stunEnabled = !config.stunHost.empty();
    // This runs after both RTP ports are copied, so it sees the stored values. For example, low
    // 10000 and high 0 give a high port of 12000.
    if (config.rtpHighPort <= config.rtpLowPort) {
        config.rtpHighPort = config.rtpLowPort + 2000;
    }
    return config;
}

}  // namespace orvane::ui
