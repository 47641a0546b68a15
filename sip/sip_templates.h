#pragma once
// The fixed texts from which REGISTER, INVITE and SDP bodies are made. Runs of "1" and "x" are
// placeholders overwritten in place; a placeholder's length is its field's capacity. Brace tokens
// are replaced before parsing.

#include <cstddef>

namespace orvane::sip::templates {

extern const char kRegisterWithAuthorizationWithExpiry[];
extern const char kRegisterWithAuthorizationUnregister[];
extern const char kRegisterWithExpiry[];
extern const char kRegisterUnregister[];
extern const char kInvite[];
extern const char kInviteWithProxyAuthorization[];
extern const char kSdp[];
extern const char kSdpWithPtime[];

// Field capacities, in characters.
inline constexpr std::size_t kUserCapacity = 29;
inline constexpr std::size_t kRegisterContactUserCapacity = 59;
inline constexpr std::size_t kHostCapacity = 15;
inline constexpr std::size_t kPortCapacity = 5;
inline constexpr std::size_t kRegisterCallIdCapacity = 43;
inline constexpr std::size_t kInviteCallIdCapacity = 72;
inline constexpr std::size_t kRegisterCSeqCapacity = 3;
inline constexpr std::size_t kInviteContentLengthCapacity = 3;
inline constexpr std::size_t kPtimeCapacity = 3;

// Working sizes: the request text, the SDP body, the token-replacement scratch text.
inline constexpr std::size_t kRequestBufferSize = 4000;
inline constexpr std::size_t kSdpBufferSize = 2000;
inline constexpr std::size_t kScratchBufferSize = 4000;

}  // namespace orvane::sip::templates
