#include "pemba/call/link_number.h"

#include <cctype>

namespace orvane::pemba {
namespace {

// The prefix must be lowercase, since only the text side is folded.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::optional<std::string> NumberFromLink(std::string_view argument) {
    bool link = false;
    for (const std::string_view scheme : {"tel:", "callto:"}) {
        if (startsWithNoCase(argument, scheme)) {
            argument.remove_prefix(scheme.size());
            link = true;
            break;
        }
    }
    if (link && argument.starts_with("//")) {
        argument.remove_prefix(2);
    }
    std::string decoded;
    for (size_t i = 0; i < argument.size(); ++i) {
        char c = argument[i];
        if (c == '%') {
            // An escape needs two more characters, so "12%4" fails here.
            if (i + 2 >= argument.size()) {
                return std::nullopt;
            }
            const int high = hexValue(argument[i + 1]);
            const int low = hexValue(argument[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            c = char(high * 16 + low);
            i += 2;
        }
        decoded.push_back(c);
    }
    if (link) {
        // The cut happens after decoding, so an escaped separator cuts too. A plain number without
        // a scheme keeps ';' and '?'.
        decoded = decoded.substr(0, decoded.find_first_of(";?"));
        // A trailing slash is added by some browsers to callto://NUMBER.
        while (!decoded.empty() && decoded.back() == '/') {
            decoded.pop_back();
        }
    }
    std::string number;
    for (const char c : decoded) {
        if (c != ' ' && c != '-' && c != '.' && c != '(' && c != ')') {
            number.push_back(c);
        }
    }
    // Nothing is returned when only separators were given, as in "tel:--".
    if (number.empty()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace orvane::pemba
