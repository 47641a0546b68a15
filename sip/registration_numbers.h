#pragma once
// The numbers of a register command: the text is cut at its first ";" (the first part holds at
// most 99 characters) and split at every ",".

#include <string>
#include <string_view>
#include <vector>

namespace orvane::sip {

inline constexpr std::size_t kMaxRegistrationNumbersLength = 99;

std::vector<std::string> SplitRegistrationNumbers(std::string_view text);

}  // namespace orvane::sip
