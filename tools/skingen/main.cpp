// orvane-skingen SOURCE_FOLDER OUT_FOLDER: paints the default skin's images from the definition
// and art files of the source folder and writes them, with the definition files, to OUT_FOLDER.
#include <QGuiApplication>
#include <cstdio>
#include <filesystem>

#include "skin/skin_definition.h"
#include "tools/skingen/dialog_art.h"
#include "tools/skingen/extras.h"
#include "tools/skingen/palette.h"

namespace fs = std::filesystem;
using namespace orvane::skingen;

namespace {

// The dialogs painted in order; each name is both the base of its .ini file in the source folder
// and the name handed to PaintDialog.
constexpr const char* kDialogs[] = {"skin",          "login_skin",     "inbound_skin",
                                    "settings_skin", "phonebook_skin", "contact_details_skin",
                                    "calllog_skin",  "about_skin",     "upgrade_skin"};

// An empty file name or a null image counts as a failure, so a screen whose definition leaves an
// image name empty fails its dialog instead of writing to the bare folder path.
bool Save(const QImage& image, const fs::path& folder, const std::string& name) {
    if (name.empty() || image.isNull()) {
        return false;
    }
    return image.save(QString::fromStdString((folder / name).string()));
}

bool WriteDialog(const fs::path& source, const fs::path& out, const std::string& name,
                 const Palette& palette) {
    const auto def = orvane::skin::SkinDefinition::FromFile(source / (name + ".ini"));
    if (!def) {
        std::fprintf(stderr, "missing %s.ini\n", name.c_str());
        return false;
    }
    // Painting runs only after the definition parsed, and no image is written unless every button
    // found a known look.
    const DialogImages images = PaintDialog(source, name, palette);
    if (!images.unknownButtons.isEmpty()) {
        std::fprintf(stderr, "%s.ini: buttons without a known look: %s\n", name.c_str(),
                     images.unknownButtons.join(", ").toUtf8().constData());
        return false;
    }
    const orvane::skin::SkinScreenFiles files = def->Screen();
    // The && chain stops at the first failed save, so the later images of that screen are not
    // written.
    const bool ok = Save(images.main, out, files.main) && Save(images.mask, out, files.mask) &&
                    Save(images.over, out, files.over) && Save(images.down, out, files.down) &&
                    Save(images.disabled, out, files.disabled);
    // The error code keeps copy_file from throwing; the .ini is copied even when an image failed,
    // and both failures share one message.
    std::error_code ec;
    fs::copy_file(source / (name + ".ini"), out / (name + ".ini"),
                  fs::copy_options::overwrite_existing, ec);
    if (!ok || ec) {
        std::fprintf(stderr, "cannot write the images of %s\n", name.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvane-skingen SOURCE_FOLDER OUT_FOLDER\n");
        return 2;
    }
    // Painting needs fonts but no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const fs::path source = argv[1];
    const fs::path out = argv[2];
    std::error_code ec;
    // A failure here is not reported itself; it shows up later as failed saves.
    fs::create_directories(out, ec);
    Palette palette;
    if (!palette.Load(source / "palette.ini")) {
        std::fprintf(stderr, "cannot read %s\n", (source / "palette.ini").c_str());
        return 1;
    }
    bool ok = true;
    for (const char* dialog : kDialogs) {
        // The call comes before `&& ok` so every dialog is still attempted after an earlier one
        // failed, and each failure gets its message.
        ok = WriteDialog(source, out, dialog, palette) && ok;
    }
    if (!WriteExtras(out, palette)) {
        std::fprintf(stderr, "cannot write the icons and bitmaps\n");
        ok = false;
    }
    // 1 for any failed dialog or extra, 2 is kept for wrong usage.
    return ok ? 0 : 1;
}
