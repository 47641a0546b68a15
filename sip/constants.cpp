/*
 * Maps the method names of received requests to their codes through one table, built once and only
 * read afterwards.
 */
#include "sip/constants.h"

namespace orvane::sip {

const CConstants& CConstants::Instance() {
    // A function-local static is initialised once, thread-safely, on the first call.
    static const CConstants constants;
    return constants;
}

CConstants::CConstants()
    : methods_{{"INVITE", kMethodInvite}, {"REGISTER", kMethodRegister}, {"BYE", kMethodBye},
               {"CANCEL", kMethodCancel}, {"OPTIONS", kMethodOptions},   {"INFO", kMethodInfo},
               {"ACK", kMethodAck},       {"NOTIFY", kMethodNotify}} {}

MethodCode CConstants::MethodCodeOf(std::string_view method) const {
    const auto found = methods_.find(method);
    // The transparent comparator finds a string_view key without building a string. Matching is
    // exact and case-sensitive, so "invite" or an unknown name gives kMethodOther.
    return found == methods_.end() ? kMethodOther : found->second;
}

}  // namespace orvane::sip
