#pragma once
// Paints the five screen images of one dialog from its definition file and its art file.

#include <QImage>
#include <QStringList>
#include <filesystem>

#include "tools/skingen/palette.h"

namespace orvane::skingen {

enum class Face { Normal, Over, Down, Disabled };

struct DialogImages {
    QImage main, mask, over, down, disabled;
    // Buttons whose name asks for a look the generator does not know.
    QStringList unknownButtons;
};

// Reads `<name>.ini` and `<name>.art` from the source folder. Empty images on a missing file.
DialogImages PaintDialog(const std::filesystem::path& source_folder, const std::string& name,
                         const Palette& palette);

// The font every image of the default skin uses.
QFont SkinFont(int pixel_size, bool bold);

}  // namespace orvane::skingen
