#pragma once
// Reading the service's XML responses: elements are picked out of the text by plain search,
// as the provider's service writes them (no nesting, no attributes, no entities).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::services {

// Buffer sizes of the elements, counting the terminating character: a value keeps at most
// one character less.
inline constexpr size_t kErrorIdCapacity = 100;       // balance and rate responses
inline constexpr size_t kLoginErrorIdCapacity = 256;  // login response
inline constexpr size_t kShortElementCapacity = 256;  // UserAgentID, Dialer_8, DID_STRING
inline constexpr size_t kListElementCapacity = 1000;  // DialerSettings, StunData, ...

class XmlStream {
  public:
    XmlStream() = default;
    explicit XmlStream(std::string text) : text_(std::move(text)) {}

    // The text between the first "<name>" and the first "</name>" at or after it, cut to
    // capacity - 1 bytes (never inside a UTF-8 sequence). Missing when either tag is absent
    // or the value is empty.
    std::optional<std::string> Element(std::string_view name, size_t capacity) const;

    const std::string& Text() const { return text_; }

  protected:
    std::string text_;
};

// The first element of the text, by the rules of XmlStream::Element.
std::optional<std::string> ReadElement(std::string_view text, std::string_view name,
                                       size_t capacity);

// One response file.
class CXMLFile final : public XmlStream {
  public:
    explicit CXMLFile(std::filesystem::path path) : path_(std::move(path)) {}

    // Reads the whole file into text and keeps it for Element. Returns 0, or the system error
    // code (2 when the file does not exist).
    int Load(std::string& text);

  private:
    std::filesystem::path path_;
};

// The platform's code for a missing file, which handlers treat as a failed exchange.
inline constexpr int kFileNotFound = 2;

// A response file loaded for its handler: nothing when the file is missing; a file that cannot
// be read otherwise counts as an empty answer.
std::optional<CXMLFile> LoadResponse(const std::filesystem::path& file);

}  // namespace orvane::services
