/*
 * Reads the Palette section of an ini file into a name-to-colour map and answers lookups from it,
 * giving magenta for any name not loaded.
 */
#include "tools/skingen/palette.h"

#include "app/profile_reader.h"

namespace orvane::skingen {

bool Palette::Load(const std::filesystem::path& file) {
    const std::vector<std::string> keys = app::ReadProfileKeys(file, "Palette");
    for (const std::string& key : keys) {
        const QColor color(QString::fromStdString(app::ReadProfileString(file, "Palette", key)));
        // Values that do not parse as a colour are skipped, so Load fails only when no valid
        // colour has been stored at all.
        if (color.isValid()) {
            colors_[QString::fromStdString(key)] = color;
        }
    }
    return !colors_.empty();
}

QColor Palette::operator[](const QString& name) const {
    const auto it = colors_.find(name);
    return it != colors_.end() ? it->second : QColor(Qt::magenta);
}

}  // namespace orvane::skingen
