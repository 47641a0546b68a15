#pragma once
// One call leg or one registration, kept in the engine's maps keyed by Call-ID.

#include <string>

namespace orvane::sip {

enum LegState : int {
    kLegCreated = 1,  // incoming legs stay here until answered; registrations wait for 2xx
    kLegInviteSent = 2,
    kLegEstablished = 4,
    kLegEnding = 5,  // CANCEL or BYE sent, test call finished; registrations: registered
    kLegTrying = 6,
    kLegInviteWithCredentialsSent = 7,
};

inline constexpr int kLegRegistered = kLegEnding;

struct SIPLeg {
    std::string callId;
    std::string number;
    int cseq = 1;
    int rtpPort = 0;
    int sdpPort = 0;  // the port the SDP announces (mapped by NAT discovery)
    std::string rtpAddress;
    std::string farAddress;  // where media runs to
    int farPort = 0;
    std::string endingMessage;  // the CANCEL or BYE being repeated
    std::string request;        // last INVITE or REGISTER sent, or the received INVITE
    std::string finalMessage;   // the 2xx that established the call, or the 200 OK we sent
    std::string firstInvite;
    std::string userId;
    std::string pin;
    int codecIndex = 0;
    int state = kLegCreated;
    bool mediaRunning = false;
    int expires = 0;
    bool testCall = false;
    bool testResultReported = false;
    bool incoming = false;
    int inviteCount = 0;  // INVITEs composed so far (branch rule)
};

}  // namespace orvane::sip
