// LoadSkin of the main window with the default skin: images loaded and cut, shape built,
// controls created.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>

#include "skin/skin_container.h"
#include "skin/widgets/skin_dialog.h"
#include "skin/widgets/skin_images.h"

namespace {

namespace fs = std::filesystem;

// The smallest CSkinDialog the skin can load into: only the language file name is supplied.
class MainWindow final : public orvane::skin::CSkinDialog {
  public:
    std::string GetLanguageFileName() const override { return "language.leg"; }
};

// mkdtemp replaces the XXXXXX in the pattern's own buffer with a unique name and creates the
// folder; if it fails, folder and files stay empty. The destructor removes the folder with the
// error_code form, which does not throw.
struct UnpackedSkin {
    fs::path folder;
    std::vector<fs::path> files;

    UnpackedSkin() {
        std::string pattern = (fs::temp_directory_path() / "orvane-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            folder = pattern;
            orvane::skin::UnpackSkinContainer(
                fs::path(ORVANE_BINARY_DIR) / "bin" / "skins" / "skin.sk", folder, files);
        }
    }
    ~UnpackedSkin() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// A function-local static: the skin is unpacked on the first call, shared by all three benchmarks
// and removed at exit.
UnpackedSkin& Skin() {
    static UnpackedSkin skin;
    return skin;
}

void BM_LoadSkinMainWindow(benchmark::State& state) {
    if (Skin().files.empty()) {
        state.SkipWithError("the default skin has not been built");
        return;
    }
    // One window, reloaded on every iteration.
    MainWindow window;
    window.SetSkinFolder(Skin().folder);
    window.SetSkinFileName("skin.ini");
    for (auto _ : state) {
        benchmark::DoNotOptimize(window.LoadSkin());
    }
}
BENCHMARK(BM_LoadSkinMainWindow)->Unit(benchmark::kMillisecond);

void BM_BuildRegionFromMainMask(benchmark::State& state) {
    QImage mask;
    // The mask is loaded once, so only building the region is timed.
    if (!orvane::skin::LoadPictureFile(Skin().folder / "main_mask.png", mask)) {
        state.SkipWithError("the default skin has not been built");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(orvane::skin::BuildRegionFromMask(mask));
    }
}
BENCHMARK(BM_BuildRegionFromMainMask)->Unit(benchmark::kMicrosecond);

void BM_UnpackDefaultSkin(benchmark::State& state) {
    const fs::path container = fs::path(ORVANE_BINARY_DIR) / "bin" / "skins" / "skin.sk";
    for (auto _ : state) {
        // Unpacks into the shared folder on every iteration, with files starting empty each time.
        std::vector<fs::path> files;
        benchmark::DoNotOptimize(
            orvane::skin::UnpackSkinContainer(container, Skin().folder, files));
    }
}
BENCHMARK(BM_UnpackDefaultSkin)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform must be set before QApplication is built, so no display is needed;
    // QApplication takes its own options out of argv before benchmark::Initialize sees it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
