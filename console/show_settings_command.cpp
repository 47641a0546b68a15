/*
 * Prints the stored settings together with the branding profile's named values as NAME=VALUE
 * lines. They are loaded as in interactive mode: open the settings key, read the profile and proxy
 * list from the skin, then call LoadSettings.
 */
#include <algorithm>
#include <cstdio>

#include "app/branding_profile.h"
#include "app/settings_fields.h"
#include "app/settings_store.h"
#include "console/one_shot_commands.h"
#include "console/skin_files.h"
#include "platform/folders.h"

namespace orvane::console {

int runShowSettings(const Arguments& args) {
    if (!args.empty()) {
        return usageError("--show-settings takes no arguments");
    }
    const platform::Folders folders = platform::Folders::forThisProcess();
    auto key = app::CLoadReg::OpenSettingsKey(app::kSettingsKeyPath);
    if (!key) {
        std::fprintf(stderr, "orvane-console: the settings key cannot be opened\n");
        return 1;
    }
    const SkinFiles skin_files(folders);
    const app::BrandingProfile profile = app::LoadBrandingProfile(skin_files.Find("skin.ini"));
    const app::ProxyList proxies =
        app::ProxyList::FromSkinFile(skin_files.Find("settings_skin.ini"));
    app::ClientSettings settings;
    app::LoadSettings(*key, app::SettingsContext{profile, proxies, app::ResolveFirstIPv4, {}},
                      settings);

    auto lines = app::DescribeSettings(settings);
    const auto profile_values = profile.namedValues();
    lines.insert(lines.end(), profile_values.begin(), profile_values.end());
    // Settings and profile lines are merged and sorted by name, then value, so the output order
    // does not depend on where a line came from.
    std::sort(lines.begin(), lines.end());
    for (const auto& [name, value] : lines) {
        std::printf("%s=%s\n", name.c_str(), value.c_str());
    }
    return 0;
}

}  // namespace orvane::console
