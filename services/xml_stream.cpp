#include "services/xml_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orvane::services {

static_assert(kFileNotFound == ENOENT);

namespace {

// The longest prefix of at most max_bytes that does not end inside a UTF-8 sequence.
std::string CutToCapacity(std::string_view value, size_t max_bytes) {
    if (value.size() <= max_bytes) {
        return std::string(value);
    }
    size_t end = max_bytes;
    // Step back over continuation bytes to the start of the sequence that was split.
    size_t back = end;
    while (back > 0 && (static_cast<unsigned char>(value[back]) & 0xC0) == 0x80) {
        --back;
    }
    // A lone character wider than the buffer is cut bytewise rather than lost.
    if (back != end && back + 4 >= end && back > 0) {
        end = back;
    }
    return std::string(value.substr(0, end));
}

}  // namespace

std::optional<std::string> ReadElement(std::string_view text, std::string_view name,
                                       size_t capacity) {
    if (capacity <= 1) {
        return std::nullopt;  // no room for a value
    }
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    const size_t start = text.find(open);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const size_t end = text.find(close, start);
    const size_t value_start = start + open.size();
    if (end == std::string_view::npos || end <= value_start) {
        return std::nullopt;
    }
    return CutToCapacity(text.substr(value_start, end - value_start), capacity - 1);
}

std::optional<std::string> XmlStream::Element(std::string_view name, size_t capacity) const {
    return ReadElement(text_, name, capacity);
}

int CXMLFile::Load(std::string& text) {
    text.clear();
    text_.clear();
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    char buffer[4096];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            break;
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    text_ = text;
    return error;
}

std::optional<CXMLFile> LoadResponse(const std::filesystem::path& file) {
    CXMLFile response(file);
    std::string text;
    if (response.Load(text) == kFileNotFound) {
        return std::nullopt;
    }
    return response;
}

}  // namespace orvane::services
