/*
 * Produces the non-empty pieces between the commas of the first part: "12,,34;x" yields 12 and 34,
 * and an empty text yields no numbers.
 */
#include "sip/registration_numbers.h"

namespace orvane::sip {

std::vector<std::string> SplitRegistrationNumbers(std::string_view text) {
    std::string_view first = text.substr(0, text.find(';'));
    // The limit applies after the cut at ";", so a longer first part loses its tail, possibly in
    // the middle of a number.
    first = first.substr(0, kMaxRegistrationNumbersLength);
    std::vector<std::string> numbers;
    while (!first.empty()) {
        const std::size_t comma = first.find(',');
        const std::string_view number = first.substr(0, comma);
        if (!number.empty()) {
            numbers.emplace_back(number);
        }
        // When no comma is left, the last piece was just taken. A trailing comma leaves an empty
        // remainder that ends the loop.
        if (comma == std::string_view::npos) {
            break;
        }
        first.remove_prefix(comma + 1);
    }
    return numbers;
}

}  // namespace orvane::sip
