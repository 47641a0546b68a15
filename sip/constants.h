#pragma once
// Method names of received SIP requests and their codes.

#include <map>
#include <string>
#include <string_view>

namespace orvane::sip {

enum MethodCode : int {
    kMethodInvite = 0,
    kMethodRegister = 1,
    kMethodBye = 2,
    kMethodCancel = 3,
    kMethodOptions = 4,
    kMethodInfo = 5,
    kMethodAck = 6,
    kMethodNotify = 7,
    kMethodOther = 8,
};

class CConstants final {
  public:
    // Built on first use; read-only afterwards, so any thread may use it.
    static const CConstants& Instance();

    MethodCode MethodCodeOf(std::string_view method) const;

  private:
    CConstants();
    std::map<std::string, MethodCode, std::less<>> methods_;
};

}  // namespace orvane::sip
