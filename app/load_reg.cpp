/*
 * CLoadReg wraps one key path in a RegistryStore. Opening creates the key when it is missing, and
 * only then imports the installer defaults text. Reads enforce a 512-byte limit, decode strings as
 * UTF-16LE and numbers as little-endian byte sums. Every method checks open_, which only
 * OpenSettingsKey sets.
 */
#include "app/load_reg.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/folders.h"
#include "platform/text_encoding.h"

namespace orvane::app {
namespace {

// The work buffer of a read: a value larger than this is not read.
constexpr size_t kReadBufferBytes = 512;

bool importDefaults(platform::RegistryStore& store, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // Failures are only reported on stderr; OpenSettingsKey ignores the result, so the key
        // still opens without defaults.
        std::fprintf(stderr, "orvane: the installer defaults %s are missing\n", file.c_str());
        return false;
    }
    // The file is read in binary so the importer sees its bytes unchanged.
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    if (!store.importText(text, &error)) {
        std::fprintf(stderr, "orvane: the installer defaults %s are damaged (%s)\n", file.c_str(),
                     error.c_str());
        return false;
    }
    return true;
}

}  // namespace

CLoadReg::CLoadReg(Token, platform::RegistryStore store, std::string path)
    : store_(std::move(store)), path_(std::move(path)) {}

std::unique_ptr<CLoadReg> CLoadReg::OpenSettingsKey(const std::string& path) {
    const platform::Folders folders = platform::Folders::forThisProcess();
    return OpenSettingsKey(platform::RegistryStore::forUser(platform::Hive::CurrentUser), path,
                           folders.assetsDir() / "defaults.reg");
}

std::unique_ptr<CLoadReg> CLoadReg::OpenSettingsKey(
    platform::RegistryStore store, const std::string& path,
    const std::optional<std::filesystem::path>& defaults_file) {
    // An empty path yields no key rather than the root of the store.
    if (path.empty()) {
        return nullptr;
    }
    bool created = false;
    if (!store.createKey(path, &created)) {
        return nullptr;
    }
    // Defaults are imported only when createKey reports a new key, so values a user already has
    // are not overwritten on later starts.
    if (created && defaults_file) {
        importDefaults(store, *defaults_file);
    }
    auto key = std::make_unique<CLoadReg>(Token{}, std::move(store), path);
    // A CLoadReg built directly through the Token constructor keeps open_ false and refuses every
    // read and write.
    key->open_ = true;
    return key;
}

bool CLoadReg::WriteDword(const std::string& name, uint32_t value) {
    return open_ && store_.setValue(path_, name, platform::RegValue::dword(value));
}

bool CLoadReg::WriteString(const std::string& name, const std::string& text) {
    return open_ && store_.setValue(path_, name, platform::RegValue::string(text));
}

bool CLoadReg::ReadString(const std::string& name, std::string& text) const {
    if (!open_) {
        return false;
    }
    std::optional<platform::RegValue> value = store_.queryValue(path_, name);
    // A value over the buffer size fails as a whole instead of being cut. The data is decoded as
    // UTF-16LE whatever its stored type.
    if (!value || value->data.size() > kReadBufferBytes) {
        return false;
    }
    text = platform::utf16ToUtf8(platform::fromUtf16LeBytes(value->data));
    return true;
}

bool CLoadReg::ReadDword(const std::string& name, uint32_t& out) const {
    if (!open_) {
        return false;
    }
    std::optional<platform::RegValue> value = store_.queryValue(path_, name);
    if (!value || value->data.size() > kReadBufferBytes) {
        return false;
    }
    // Unsigned arithmetic wraps like the 32-bit sum it stands for: bytes past the fourth add 0.
    uint32_t sum = 0;
    uint32_t weight = 1;
    // Example: bytes 01 02 00 00 give 1 + 2×256 = 513, and a single byte 07 gives 7.
    for (uint8_t byte : value->data) {
        sum += byte * weight;
        weight *= 256;
    }
    out = sum;
    return true;
}

}  // namespace orvane::app
