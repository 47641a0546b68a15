#pragma once
// The default skin's colours, read from palette.ini.

#include <QColor>
#include <QString>
#include <filesystem>
#include <map>

namespace orvane::skingen {

class Palette final {
  public:
    // False when the file is missing; unknown names then paint magenta so they stand out.
    bool Load(const std::filesystem::path& file);
    QColor operator[](const QString& name) const;

  private:
    std::map<QString, QColor> colors_;
};

}  // namespace orvane::skingen
