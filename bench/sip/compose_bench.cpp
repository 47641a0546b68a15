// Messages composed per second: REGISTER, INVITE with its SDP offer, and the 200 OK that answers
// an incoming INVITE.

#include <benchmark/benchmark.h>

#include <string>

#include "sip/request_composer.h"
#include "sip/sip_message_builder.h"

namespace orvane::sip {
namespace {

// The smallest configuration the three benchmarks share: the proxy address and the local SIP port.
ComposerConfig Config() {
    ComposerConfig config;
    config.proxy_host = "10.0.0.1";
    config.local_sip_port = 5062;
    return config;
}

void ComposeRegister(benchmark::State& state) {
    // The composer is built once, so each iteration times composing alone; text is reused as the
    // output for every message.
    const CRequestComposer composer(Config());
    RegisterRequest request;
    request.number = "15551230000";
    request.call_id = "0123456789abcdef0123456789abcdef";
    std::string text;
    for (auto _ : state) {
        // A result other than kOk stops the run with an error, so failures are never timed as
        // successes.
        if (composer.ComposeRegister(request, &text) != ComposeResult::kOk) {
            state.SkipWithError("REGISTER not composed");
            break;
        }
        // DoNotOptimize on the text's buffer keeps the composed message from being optimised away.
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ComposeRegister);

void ComposeInviteWithSdp(benchmark::State& state) {
    const CRequestComposer composer(Config());
    InviteRequest request;
    request.dialled_number = "4930123456";
    request.call_id = "0123456789abcdef0123456789abcdef";
    request.registered_number = "15551230000";
    // The same four-field SDP description as the 200 OK below, differing only in its last flag.
    request.sdp = {1, 16000, "203.0.113.5", false};
    std::string text;
    for (auto _ : state) {
        if (composer.ComposeInvite(request, &text) != ComposeResult::kOk) {
            state.SkipWithError("INVITE not composed");
            break;
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ComposeInviteWithSdp);

void ComposeOkToInvite(benchmark::State& state) {
    const CSIPMessageBuilder builder(Config());
    // A fixed incoming INVITE, passed whole on each iteration, so reading the INVITE and its SDP
    // offer is part of the measured time.
    const std::string invite =
        "INVITE sip:15551230000@192.168.1.100:5062 SIP/2.0\r\n"
        "Via: SIP/2.0/UDP 10.0.0.1:5060;branch=z9hG4bKproxy\r\n"
        "Record-Route: <sip:10.0.0.1;lr>\r\n"
        "From: \"Alice\" <sip:4930123456@10.0.0.9>;tag=a1\r\n"
        "To: <sip:15551230000@10.0.0.1>\r\n"
        "Call-ID: f00@10.0.0.9\r\n"
        "CSeq: 7 INVITE\r\n"
        "Contact: <sip:4930123456@10.0.0.9:5070>\r\n"
        "Content-Type: application/sdp\r\n"
        "Content-Length: 129\r\n\r\n"
        "v=0\r\no=caller 0 0 IN IP4 10.0.0.9\r\ns=-\r\nc=IN IP4 10.0.0.9\r\nt=0 0\r\n"
        "m=audio 20000 RTP/AVP 18 0 101\r\na=rtpmap:101 telephone-event/8000\r\n";
    std::string text;
    for (auto _ : state) {
        // The SDP description is a braced temporary, rebuilt on each call.
        if (builder.ComposeInviteOk(invite, {1, 16000, "203.0.113.5", true}, &text) !=
            ComposeResult::kOk) {
            state.SkipWithError("200 OK not composed");
            break;
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ComposeOkToInvite);

}  // namespace
}  // namespace orvane::sip
