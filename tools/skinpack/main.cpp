// orvane-skinpack: packs a folder into a skin container and unpacks one.
//   orvane-skinpack pack FOLDER OUT.sk
//   orvane-skinpack unpack IN.sk FOLDER
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "skin/file_start.h"
#include "skin/skin_container.h"

namespace fs = std::filesystem;
using orvane::skin::PackSkinContainer;

namespace {

// 64 << 20 is 67108864 bytes, the largest file accepted into a container.
constexpr std::size_t kMaxFileBytes = 64u << 20;

int Usage() {
    std::fprintf(stderr,
                 "usage: orvane-skinpack pack FOLDER OUT.sk\n"
                 "       orvane-skinpack unpack IN.sk FOLDER\n");
    return 2;
}

int Pack(const fs::path& folder, const fs::path& out_file) {
    std::error_code ec;
    std::vector<fs::path> names;
    // Only regular files directly in the folder are packed; subfolders are skipped. The error code
    // lets a missing folder end the loop and be reported below.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path());
        }
    }
    if (ec) {
        std::fprintf(stderr, "cannot read folder %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    // Sorting by path gives the container the same file order for the same folder contents.
    std::sort(names.begin(), names.end());
    std::vector<std::pair<std::string, std::string>> files;
    for (const fs::path& file : names) {
        // Reading one byte past the limit lets a file of exactly 67108864 bytes pass while a
        // larger one shows up as size > kMaxFileBytes.
        auto bytes = orvane::skin::ReadFileStart(file, kMaxFileBytes + 1);
        if (!bytes || bytes->size() > kMaxFileBytes) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        // Only the file name is stored, not the folder it came from.
        files.emplace_back(file.filename().string(), std::move(*bytes));
    }
    const auto container = PackSkinContainer(files);
    if (!container) {
        std::fprintf(stderr, "a file name in %s cannot be stored in a container\n", folder.c_str());
        return 1;
    }
    if (out_file.has_parent_path()) {
        fs::create_directories(out_file.parent_path(), ec);
    }
    // Writing to OUT.sk.tmp and renaming means an existing container is replaced only once the new
    // one is fully written.
    const fs::path temp = out_file.string() + ".tmp";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(container->data(), static_cast<std::streamsize>(container->size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    fs::rename(temp, out_file, ec);
    if (ec) {
        std::fprintf(stderr, "cannot write %s: %s\n", out_file.c_str(), ec.message().c_str());
        return 1;
    }
    std::printf("%zu files packed into %s\n", files.size(), out_file.c_str());
    return 0;
}

int Unpack(const fs::path& container, const fs::path& folder) {
    std::error_code ec;
    // A failure to create the folder is not reported here; it surfaces as a failed unpack.
    fs::create_directories(folder, ec);
    std::vector<fs::path> unpacked;
    if (!orvane::skin::UnpackSkinContainer(container, folder, unpacked)) {
        std::fprintf(stderr, "cannot unpack %s into %s\n", container.c_str(), folder.c_str());
        return 1;
    }
    std::printf("%zu files unpacked into %s\n", unpacked.size(), folder.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Both commands take exactly two paths, so any other count prints usage and returns 2.
    if (argc != 4) {
        return Usage();
    }
    const std::string_view command = argv[1];
    if (command == "pack") {
        return Pack(argv[2], argv[3]);
    }
    if (command == "unpack") {
        return Unpack(argv[2], argv[3]);
    }
    return Usage();
}
