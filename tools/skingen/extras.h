#pragma once
// The images outside the dialogs: trackbar thumbs, notifier, list header bitmaps, icons.

#include <filesystem>

#include "tools/skingen/palette.h"

namespace orvane::skingen {

// Writes every extra image into the folder; false when one cannot be written.
bool WriteExtras(const std::filesystem::path& folder, const Palette& palette);

}  // namespace orvane::skingen
