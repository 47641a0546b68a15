// Outgoing and incoming calls: INVITE with retransmission and proxy authentication, provisional
// and final responses, media, hang-up with CANCEL or BYE, answer, reject and re-INVITE.

#include <osipparser2/osip_parser.h>

#include <chrono>

#include "media/codec_table.h"
#include "sip/constants.h"
#include "sip/far_media.h"
#include "sip/message_fields.h"
#include "sip/osip_message.h"
#include "sip/request_composer.h"
#include "sip/sip_engine.h"
#include "sip/sip_message_builder.h"
#include "sip/window_messages.h"

namespace orvane::sip {
namespace {

using std::chrono::seconds;

// Retransmission timing: the first repeat comes 4 s after sending and later ones every 2 s, for at
// most 4 repeats. An unanswered INVITE sent at t=0 goes out again at 4, 6, 8 and 10 s, and the
// timer at 12 s finds the count at 4 and gives up.
constexpr auto kFirstRetransmission = seconds(4);
constexpr auto kNextRetransmission = seconds(2);
// Only acts on a leg that got a 100 or sent its authenticated INVITE. A leg still in its first
// INVITE is ended by the retransmission chain instead.
constexpr auto kNoAnswerTimeout = seconds(75);
constexpr int kMaxRetransmissions = 4;
// The announced RTP address is cut to this many characters before it goes into the SDP.
constexpr std::size_t kMaxRtpAddressLength = 24;
// Same bound that IncomingInvite uses to refuse over-long Call-IDs.
constexpr std::size_t kMaxCurrentCallIdLength = 99;

constexpr char kUnknownNumber[] = "Unknown Number";
constexpr char kUnknownName[] = "Unknown Name";

// An empty value gives the fallback, so an empty display name becomes "Unknown Name"; a non-empty
// value is returned as it is.
std::string OrDefault(std::string value, const char* fallback) {
    return value.empty() ? std::string(fallback) : value;
}

}  // namespace

// Builds the outgoing leg, sends the first INVITE and arms both the retransmission and the
// no-answer timers. The worker's command dispatch calls it with the dial command's fields.
void CSIPEngine::PlaceCall(const ActionItem& command) {
    const bool test = command.testCall;
    // A test call is placed even when the voice engine or sound device is missing.
    if (!test && (!media_ || !media_->Initialized() || !soundDevice_)) {
        // When media exists and is initialised, the sound device must be the missing piece;
        // otherwise the voice library is blamed.
        ShowError(media_ && media_->Initialized() ? "IDS_NO_SOUND_CARD_ERR"
                                                  : "IDS_FAILED_INIT_VOICE_LIB_ERR");
        Post(WM_SIP_EVENT, kEventCallOver);
        return;
    }
    if (callInProgress_) {
        // One call at a time: a second dial while a call runs is refused, not mixed in.
        Post(WM_SIP_EVENT, kEventCallOver);
        return;
    }
    const std::string& callId = command.textB;
    RemoveCall(callId);  // a finished leg that happens to share the new Call-ID
    auto owned = std::make_unique<SIPLeg>();
    SIPLeg& leg = *owned;
    leg.callId = callId;
    leg.number = command.textA;
    leg.userId = command.textC;
    leg.pin = command.textD;
    leg.codecIndex = command.value;
    leg.testCall = test;
    leg.rtpPort = NextRtpPort();
    // The leg is stored before the INVITE is composed, so a compose failure must erase it again.
    calls_[callId] = std::move(owned);
    if (!test) {
        Post(WM_SIP_EVENT, kEventConnecting);
    }

    // The announced address and port are kept on the leg, so the authenticated INVITE after a 407
    // offers the same SDP without a second NAT discovery.
    const RtpEndpoint endpoint = AnnouncedRtpEndpoint(DiscoverNat(leg.rtpPort), leg.rtpPort);
    leg.rtpAddress = endpoint.address.substr(0, kMaxRtpAddressLength);
    leg.sdpPort = endpoint.port;

    InviteRequest request;
    request.dialled_number = leg.number;
    request.call_id = callId;
    // The count is read before the increment below, so an INVITE resent after a challenge carries
    // the next value.
    request.invite_count = leg.inviteCount;
    request.registered_number = FirstRegisteredNumber();
    request.account_user_id = leg.userId;
    request.sdp = SdpOffer{leg.codecIndex, leg.sdpPort, leg.rtpAddress, false};
    std::string invite;
    if (CRequestComposer(Composer()).ComposeInvite(request, &invite) != ComposeResult::kOk) {
        calls_.erase(callId);
        if (test) {
            Post(WM_SIP_TEST_RESULT, 0);
        } else {
            Post(WM_SIP_EVENT, kEventComposeFailed);
        }
        return;
    }
    ++leg.inviteCount;
    Send(invite);
    // request always holds the latest INVITE; Retransmit compares it with each timer's text to
    // drop chains of replaced INVITEs. firstInvite keeps the original.
    leg.request = invite;
    leg.firstInvite = invite;
    // Timers, hang-up and reject find the call through currentCallId_.
    currentCallId_ = callId.substr(0, kMaxCurrentCallIdLength);
    leg.state = kLegInviteSent;
    retransmissions_ = 0;
    pendingKind_ = kPendingInvite;
    // The timer carries the call, the exact INVITE text and its kind, which Retransmit checks
    // before resending.
    Arm(kTimerRetransmit, kFirstRetransmission, callId, invite, kPendingInvite);
    if (!test) {
        Post(WM_SIP_EVENT, kEventConnecting);
    }
    Arm(kTimerNoAnswer, kNoAnswerTimeout, callId);
    // Set last, so every early return above leaves the engine free for another call.
    callInProgress_ = true;
}

void CSIPEngine::HangUp() {
    SIPLeg* leg = FindCall(currentCallId_);
    if (leg == nullptr) {
        return;
    }
    if (leg->incoming && leg->state == kLegCreated) {
        // Not answered yet: there is no INVITE of ours to cancel, so the call is declined.
        Reject();
        return;
    }
    // A leg already ending has its CANCEL or BYE chain running; a second hang-up does not start
    // another.
    if (leg->state != kLegEnding) {
        EndCall(*leg);
    }
}

// Ends a leg towards the far end: BYE once established, otherwise CANCEL of the pending INVITE.
// The leg stays in calls_ until its retransmission chain finishes.
void CSIPEngine::EndCall(SIPLeg& leg) {
    StopMediaOf(leg);
    const CSIPMessageBuilder builder(Composer());
    std::string text;
    int kind = kPendingNone;
    ComposeResult result = ComposeResult::kTemplateNotParsed;
    if (leg.state == kLegEstablished) {
        std::string farUser = leg.number;
        // The far user comes from the stored final message: the From user for an incoming call,
        // the To user for an outgoing one. It falls back to the dialled number.
        if (OsipMessage final = ParseOsipMessage(leg.finalMessage)) {
            const std::string user = leg.incoming ? FromUserOf(final.get()) : ToUserOf(final.get());
            if (!user.empty()) {
                farUser = user;
            }
        }
        result = builder.ComposeBye(leg.finalMessage, farUser, leg.incoming, &text,
                                    leg.incoming ? leg.request : std::string());
        Post(WM_SIP_EVENT, kEventCallEnding);
        kind = kPendingBye;
    } else {
        result = builder.ComposeCancel(leg.request, leg.number, &text);
        // A test call's CANCEL gets no retransmission kind, and the return below keeps it from
        // being sent.
        if (leg.testCall) {
            Post(WM_SIP_EVENT, kEventCancelSent, 1);
        } else {
            Post(WM_SIP_EVENT, kEventCancelSent);
            kind = kPendingCancel;
        }
    }
    // If composing fails, the leg is dropped without any message to the far end.
    if (result != ComposeResult::kOk) {
        RemoveCall(leg.callId);
        return;
    }
    leg.state = kLegEnding;
    if (leg.testCall) {
        return;
    }
    // pendingKind_ stays set until a 2xx to the CANCEL or BYE clears it in HandleResponse.
    pendingKind_ = kind;
    Send(text);
    // Retransmit only repeats a message equal to endingMessage.
    leg.endingMessage = text;
    retransmissions_ = 0;
    Arm(kTimerRetransmit, kFirstRetransmission, leg.callId, text, kind);
}

void CSIPEngine::Retransmit(const ActionItem& timer) {
    // Timers of calls that are no longer current are ignored.
    if (timer.textA != currentCallId_) {
        return;
    }
    SIPLeg* leg = FindCall(timer.textA);
    if (leg == nullptr) {
        return;
    }
    const bool inviting =
        leg->state == kLegInviteSent || leg->state == kLegInviteWithCredentialsSent;
    // INVITE chain: resend while under the limit and unanswered. At the limit the call times out
    // and is cancelled; a test call also reports failure and is removed, since its CANCEL was
    // never sent.
    if (inviting) {
        // A chain started by an INVITE that has since been replaced (after a 407) stops here.
        if (timer.kind != kPendingInvite || timer.textB != leg->request) {
            return;
        }
        if (retransmissions_ != kMaxRetransmissions && pendingKind_ != kPendingNone) {
            Send(timer.textB);
            ++retransmissions_;
            Arm(kTimerRetransmit, kNextRetransmission, timer.textA, timer.textB, timer.kind);
            return;
        }
        const bool test = leg->testCall;
        if (!test) {
            Post(WM_SIP_CALL_TIMEOUT, 0);
        }
        EndCall(*leg);
        if (test) {
            Post(WM_SIP_TEST_RESULT, 0);
            RemoveCall(timer.textA);
        }
        return;
    }
    // Ending chain: only the timer carrying this leg's CANCEL or BYE continues.
    if (leg->state != kLegEnding || timer.kind == kPendingInvite ||
        timer.textB != leg->endingMessage) {
        return;
    }
    // A 2xx clears pendingKind_, so the next timer falls through and removes the leg. A BYE
    // answered 1 s after sending is removed by the timer at 4 s; an unanswered one is resent at 4,
    // 6, 8 and 10 s and removed at 12 s.
    if (retransmissions_ != kMaxRetransmissions && pendingKind_ != kPendingNone) {
        Send(timer.textB);
        ++retransmissions_;
        Arm(kTimerRetransmit, kNextRetransmission, timer.textA, timer.textB, timer.kind);
        return;
    }
    RemoveCall(timer.textA);
    Post(WM_SIP_EVENT, kEventCallOver);
}

void CSIPEngine::NoAnswer(const ActionItem& timer) {
    if (timer.textA != currentCallId_) {
        return;
    }
    SIPLeg* leg = FindCall(timer.textA);
    if (leg != nullptr &&
        (leg->state == kLegTrying || leg->state == kLegInviteWithCredentialsSent)) {
        Post(WM_SIP_CALL_TIMEOUT, 0);
        EndCall(*leg);
    }
}

// Routes a response by status class and CSeq method: provisional ones for INVITE, 2xx to the
// CANCEL/BYE, REGISTER and INVITE handlers, and 300 and above to HandleFailure.
void CSIPEngine::HandleResponse(osip_message_t* message, const std::string& text) {
    const int status = osip_message_get_status_code(message);
    const std::string callId = CallIdOf(message);
    const std::string method = CSeqMethodOf(message);
    SIPLeg* leg = FindCall(callId);
    if (status >= 100 && status < 200) {
        if (leg == nullptr || method != "INVITE") {
            return;
        }
        // A 100 moves the leg to Trying, which the INVITE retransmission no longer acts on, and
        // clears the INVITE pending kind.
        if (status == 100) {
            if (leg->state == kLegEstablished || leg->state == kLegEnding) {
                return;
            }
            leg->state = kLegTrying;
            if (pendingKind_ == kPendingInvite) {
                pendingKind_ = kPendingNone;
            }
            // For the network test a 100 proves the server answered: it reports success and drops
            // the leg. EndCall for a test leg sends nothing.
            if (leg->testCall && !leg->testResultReported) {
                EndCall(*leg);
                leg->testResultReported = true;
                Post(WM_SIP_TEST_RESULT, 1);
                RemoveCall(callId);
            }
        } else if (status == 180) {
            if (leg->state != kLegEnding) {
                Post(WM_SIP_EVENT, kEventRinging);
            }
        } else if (status == 183 && leg->state != kLegEnding) {
            Post(WM_SIP_EVENT, kEventProgress);
            StartMediaFrom(message, *leg);
        }
        return;
    }
    if (status >= 200 && status < 300) {
        // Clearing the pending kind lets the next retransmission timer remove the ending leg and
        // post call over.
        if (method == "CANCEL" || method == "BYE") {
            if (pendingKind_ == kPendingCancel || pendingKind_ == kPendingBye) {
                pendingKind_ = kPendingNone;
            }
        } else if (method == "REGISTER") {
            HandleRegisterOk(message, callId);
        } else if (method == "INVITE" && leg != nullptr) {
            HandleInviteOk(message, text, *leg);
        }
        return;
    }
    if (status >= 300) {
        HandleFailure(message, text, status, method);
    }
}

// The ACK goes out before the state check, so a repeated 200 for a call already established is
// acknowledged again but changes nothing else.
void CSIPEngine::HandleInviteOk(osip_message_t* message, const std::string& text, SIPLeg& leg) {
    std::string ack;
    if (CSIPMessageBuilder(Composer())
            .ComposeAck(text, OrDefault(ToUserOf(message), leg.number.c_str()), &ack) ==
        ComposeResult::kOk) {
        Send(ack);
    }
    // A far end may answer before (or instead of) a 100 Trying, and a 100 may be lost: the answer
    // connects the call in state 2 as well, or the far end would keep a call we never run.
    if (leg.state != kLegInviteSent && leg.state != kLegTrying &&
        leg.state != kLegInviteWithCredentialsSent) {
        return;
    }
    // No media is started for a test call.
    if (leg.testCall) {
        // The network test only needs to know that the server answered; the answered test call
        // ends as after a 100.
        if (!leg.testResultReported) {
            leg.testResultReported = true;
            Post(WM_SIP_TEST_RESULT, 1);
        }
        RemoveCall(leg.callId);
        return;
    }
    pendingKind_ = kPendingNone;
    // The 200 is kept so that EndCall can compose the BYE from it.
    leg.finalMessage = text;
    leg.state = kLegEstablished;
    if (StartMediaFrom(message, leg)) {
        Post(WM_SIP_EVENT, kEventConnected);
        return;
    }
    // Answered, but with media we cannot use: the far end is told with a BYE.
    EndCall(leg);
}

// Handles final responses of 300 and above. 401 always goes to the registration code, 407 to the
// INVITE challenge, other REGISTER failures are posted, and other call failures drop the leg.
void CSIPEngine::HandleFailure(osip_message_t* message, const std::string& text, int status,
                               const std::string& method) {
    const std::string callId = CallIdOf(message);
    SIPLeg* leg = FindCall(callId);
    if (method == "INVITE") {
        // The ACK of a failed INVITE answers the response itself: its To tag and the branch of
        // the INVITE it ends, so the proxy stops repeating the response.
        std::string ack;
        // The dialled number is preferred; without a leg the To user is used, and "unknown" if
        // that is empty.
        const std::string user = leg != nullptr ? leg->number : ToUserOf(message);
        if (CSIPMessageBuilder(Composer())
                .ComposeAck(text, OrDefault(user, "unknown").c_str(), &ack) == ComposeResult::kOk) {
            Send(ack);
        }
    }
    if (status == 401) {
        HandleRegisterChallenge(text, callId);
        return;
    }
    if (status == 407) {
        if (leg != nullptr && method == "INVITE" && leg->state != kLegEstablished &&
            leg->state != kLegEnding) {
            AnswerChallenge(message, text, *leg);
        }
        return;
    }
    if (method == "REGISTER") {
        Post(WM_SIP_EVENT, status);
        return;
    }
    if (leg == nullptr) {
        return;
    }
    // The status code itself is posted as the event: a 486 posts WM_SIP_EVENT with 486.
    RemoveCall(callId);
    Post(WM_SIP_EVENT, status);
}

// Resends the INVITE with digest credentials from the leg's user ID and PIN. A test call instead
// counts the 407 as proof that the server answered.
void CSIPEngine::AnswerChallenge(osip_message_t* message, const std::string& text, SIPLeg& leg) {
    (void)message;
    if (leg.testCall) {
        if (!leg.testResultReported) {
            leg.testResultReported = true;
            Post(WM_SIP_TEST_RESULT, 1);
        }
        RemoveCall(leg.callId);
        return;
    }
    const std::optional<DigestChallenge> challenge = ReadDigestChallenge(text);
    // With no readable challenge nothing changes, and the current INVITE's retransmission chain
    // keeps running.
    if (!challenge) {
        return;
    }
    const DigestCredentials credentials{leg.userId, leg.pin};
    InviteRequest request;
    request.dialled_number = leg.number;
    request.call_id = leg.callId;
    request.invite_count = leg.inviteCount;
    request.registered_number = FirstRegisteredNumber();
    request.account_user_id = leg.userId;
    request.sdp = SdpOffer{leg.codecIndex, leg.sdpPort, leg.rtpAddress, false};
    request.credentials = &credentials;
    request.challenge = &*challenge;
    std::string invite;
    if (CRequestComposer(Composer()).ComposeInvite(request, &invite) != ComposeResult::kOk) {
        return;
    }
    ++leg.inviteCount;
    Send(invite);
    // The new state and request make Retransmit drop the old INVITE's timer chain at its text
    // comparison. The counter restarts for the new chain.
    pendingKind_ = kPendingInvite;
    leg.state = kLegInviteWithCredentialsSent;
    leg.request = invite;
    retransmissions_ = 0;
    Arm(kTimerRetransmit, kFirstRetransmission, leg.callId, invite, kPendingInvite);
}

// Starts media from the SDP of a 183 or 200. An unreadable SDP stops media and returns false,
// which makes HandleInviteOk end the call with a BYE.
bool CSIPEngine::StartMediaFrom(osip_message_t* message, SIPLeg& leg) {
    const std::optional<FarMedia> far = ReadFarMedia(message);
    if (!far) {
        StopMediaOf(leg);
        Post(WM_SIP_EVENT, kEventFarSdpUnreadable);
        return false;
    }
    // The same far endpoint while media runs is kept, so a 200 repeating the 183's SDP does not
    // restart early media.
    if (leg.mediaRunning && far->address == leg.farAddress && far->port == leg.farPort) {
        return true;
    }
    StopMediaOf(leg);
    // The codec is chosen from the first payload the far end lists. An unknown payload returns
    // false with media already stopped.
    const media::CodecEntry* codec = media::codecOfPayload(far->payloads.front());
    if (codec == nullptr) {
        return false;
    }
    return StartMediaTowards(leg, far->address, far->port, codec->index);
}

bool CSIPEngine::StartMediaTowards(SIPLeg& leg, const std::string& address, int port,
                                   int codecIndex) {
    const char* codecName = media::codecNameOfIndex(codecIndex);
    if (!media_ || codecName == nullptr) {
        return false;
    }
    int localPort = leg.rtpPort;
    // A non-zero result from CreateChannel means failure; the leg keeps no far endpoint.
    if (media_->CreateChannel(localPort) != 0) {
        return false;
    }
    leg.farAddress = address;
    leg.farPort = port;
    // Remembered so a later re-INVITE can be answered with the codec in use.
    currentPayload_ = media::codecTable()[codecIndex].payload;
    // In tunnel mode the voice engine sends to the local relay on loopback, and the relay forwards
    // to the far endpoint.
    if (config_.tunnel && relay_) {
        relay_->SetMediaDestination(address, static_cast<uint16_t>(port));
        media_->StartMedia("127.0.0.1", relay_->LocalPort(), codecName);
    } else {
        media_->StartMedia(address, port, codecName);
    }
    leg.mediaRunning = true;
    return true;
}

void CSIPEngine::HandleRequest(osip_message_t* message, const std::string& text) {
    const char* method = message->sip_method != nullptr ? message->sip_method : "";
    const std::string callId = CallIdOf(message);
    switch (CConstants::Instance().MethodCodeOf(method)) {
        case kMethodInvite:
            IncomingInvite(message, text);
            break;
        case kMethodBye:
            IncomingBye(text, callId);
            break;
        case kMethodCancel:
            IncomingCancel(text, callId);
            break;
        case kMethodNotify:
            HandleNotify(message, text);
            break;
        default:
            // OPTIONS, INFO, ACK and everything else get no answer.
            break;
    }
}

// Every INVITE gets a 100 first. During a call, a different Call-ID gets 486 and the established
// call's own Call-ID is a re-INVITE. A repeat of a ringing INVITE gets nothing more.
void CSIPEngine::IncomingInvite(osip_message_t* message, const std::string& text) {
    const std::string callId = CallIdOf(message);
    SendResponse(text, "SIP/2.0 100 Trying", false);
    if (callInProgress_) {
        if (callId != currentCallId_) {
            SendResponse(text, "SIP/2.0 486 Busy Here", false);
        } else if (SIPLeg* leg = FindCall(callId);
                   leg != nullptr && leg->state == kLegEstablished) {
            ReInvite(message, text, *leg);
        }
        return;
    }
    // 180 is sent before the checks below, so an INVITE refused with 488 has already been answered
    // with Ringing.
    SendResponse(text, "SIP/2.0 180 Ringing", false);
    // An empty Call-ID, or one that still has a leg, creates no new call.
    if (callId.empty() || FindCall(callId) != nullptr) {
        return;
    }
    // The current call keeps at most 99 characters of its Call-ID; a longer one could never be
    // found again to end the call, so such a call is refused.
    if (callId.size() > kMaxCurrentCallIdLength) {
        SendResponse(text, "SIP/2.0 488 Not Acceptable Here", false);
        return;
    }
    const std::string requestUser = RequestUserOf(message);
    const std::optional<FarMedia> far = ReadFarMedia(message);
    // No readable SDP, or no payload acceptable under the configured preference class, gives no
    // codec and a 488.
    const std::optional<int> codec =
        far ? media::chooseIncomingCodec(far->payloads, config_.codecPreferenceClass)
            : std::nullopt;
    if (!codec) {
        SendResponse(text, "SIP/2.0 488 Not Acceptable Here", false);
        return;
    }
    // The called number, name and caller number fall back to the "Unknown" texts when empty, which
    // is what the window fetches.
    caller_ = CallerInfo{OrDefault(requestUser, kUnknownNumber),
                         OrDefault(FromDisplayNameOf(message), kUnknownName),
                         OrDefault(FromUserOf(message), kUnknownNumber), callId};
    currentCallId_ = callId;
    auto leg = std::make_unique<SIPLeg>();
    leg->callId = callId;
    leg->number = requestUser;
    leg->incoming = true;
    leg->request = text;
    leg->codecIndex = *codec;
    leg->rtpPort = NextRtpPort();
    const RtpEndpoint endpoint = AnnouncedRtpEndpoint(DiscoverNat(leg->rtpPort), leg->rtpPort);
    leg->rtpAddress = endpoint.address.substr(0, kMaxRtpAddressLength);
    leg->sdpPort = endpoint.port;
    calls_[callId] = std::move(leg);
    Post(WM_SIP_EVENT, kEventIncomingCall);
    callInProgress_ = true;
}

void CSIPEngine::ReInvite(osip_message_t* message, const std::string& text, SIPLeg& leg) {
    std::string ok;
    // The answer offers the codec matching the payload currently in use rather than reading the
    // new offer.
    const SdpOffer answer{media::codecIndexForReinvite(currentPayload_), leg.sdpPort,
                          leg.rtpAddress, true};
    if (CSIPMessageBuilder(Composer()).ComposeInviteOk(text, answer, &ok) == ComposeResult::kOk) {
        Send(ok);
    }
    // In tunnel mode the re-INVITE is only answered; media keeps its relay path.
    if (config_.tunnel) {
        return;
    }
    const std::optional<FarMedia> far = ReadFarMedia(message);
    if (!far) {
        return;
    }
    StopMediaOf(leg);
    if (far->address == "0.0.0.0") {
        return;  // on hold
    }
    StartMediaTowards(leg, far->address, far->port, leg.codecIndex);
}

void CSIPEngine::IncomingBye(const std::string& text, const std::string& callId) {
    // Every BYE is answered with 200, even one for an unknown or finished call.
    SendResponse(text, "SIP/2.0 200 OK", false);
    if (callId != currentCallId_ || FindCall(callId) == nullptr) {
        return;
    }
    RemoveCall(callId);
    Post(WM_SIP_EVENT, kEventCallEnding);
    Post(WM_SIP_EVENT, kEventFarEndEnded);
}

void CSIPEngine::IncomingCancel(const std::string& text, const std::string& callId) {
    SIPLeg* leg = FindCall(callId);
    // The 487 ends the caller's INVITE transaction, so it answers the INVITE when we hold it.
    const bool ringing = leg != nullptr && leg->incoming && leg->state == kLegCreated;
    // While the call still rings, the 487 is built from the stored INVITE; otherwise it is built
    // from the CANCEL.
    SendResponse(ringing ? leg->request : text, "SIP/2.0 487 Request Terminated", false);
    SendResponse(text, "SIP/2.0 200 OK", true);
    if (callId != currentCallId_ || leg == nullptr) {
        return;
    }
    RemoveCall(callId);
    Post(WM_SIP_EVENT, kEventCallerCancelled);
    Post(WM_SIP_EVENT, kEventFarEndEnded);
}

// Answers the ringing call named in caller_. Media is started only after the 200 is sent; if media
// fails, the leg stays in the created state.
void CSIPEngine::Answer() {
    SIPLeg* leg = FindCall(caller_.callId);
    if (leg == nullptr || leg->state != kLegCreated || !leg->incoming) {
        return;
    }
    // The far media is read again from the stored INVITE, which IncomingInvite had already
    // checked.
    OsipMessage invite = ParseOsipMessage(leg->request);
    const std::optional<FarMedia> far = invite ? ReadFarMedia(invite.get()) : std::nullopt;
    if (!far) {
        return;
    }
    std::string ok;
    const SdpOffer answer{leg->codecIndex, leg->sdpPort, leg->rtpAddress, true};
    if (CSIPMessageBuilder(Composer()).ComposeInviteOk(leg->request, answer, &ok) !=
        ComposeResult::kOk) {
        return;
    }
    Send(ok);
    if (!StartMediaTowards(*leg, far->address, far->port, leg->codecIndex)) {
        return;
    }
    leg->state = kLegEstablished;
    // Our own 200 becomes the final message that a later BYE is composed from.
    leg->finalMessage = ok;
    Post(WM_SIP_EVENT, kEventConnected);
}

void CSIPEngine::Reject() {
    SIPLeg* leg = FindCall(currentCallId_);
    if (leg == nullptr) {
        return;
    }
    // Only an incoming leg gets a 486; an outgoing leg is dropped without any message to the far
    // end.
    if (leg->incoming) {
        SendResponse(leg->request, "SIP/2.0 486 Busy Here", false);
    }
    RemoveCall(leg->callId);
    caller_ = CallerInfo{};
    Post(WM_SIP_EVENT, kEventCallOver);
}

}  // namespace orvane::sip
