// Skin containers come from skin authors and downloads: any bytes must parse without a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "skin/skin_container.h"

namespace {

// Sink passed to ParseSkinContainer that only counts appended bytes, so the parser's Open, Append
// and Close calls run on any input without keeping entry data.
class CountingSink final : public orvane::skin::SkinContainerSink {
  public:
    bool Open(const std::string& name) override {
        // An empty name refuses the entry, and Append then drops bytes until the next Open with a
        // name.
        open_ = !name.empty();
        return open_;
    }
    void Append(std::string_view bytes) override {
        if (open_) {
            total_ += bytes.size();
        }
    }
    void Close() override { open_ = false; }

  private:
    bool open_ = false;
    std::size_t total_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CountingSink sink;
    orvane::skin::ParseSkinContainer(std::string_view(reinterpret_cast<const char*>(data), size),
                                     sink);
    return 0;
}
