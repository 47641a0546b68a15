#pragma once
// A settings key in a private registry file, with an optional installer defaults file.

#include <memory>

#include "app/load_reg.h"
#include "support/temp_dir.h"

namespace orvane::test {

class SettingsKeyFixture {
  public:
    std::unique_ptr<app::CLoadReg> open(
        const std::optional<std::filesystem::path>& defaults = std::nullopt) {
        return app::CLoadReg::OpenSettingsKey(store(), app::kSettingsKeyPath, defaults);
    }
    platform::RegistryStore store() {
        return platform::RegistryStore(platform::Hive::CurrentUser,
                                       tmp_.path() / "registry" / "HKEY_CURRENT_USER.reg");
    }
    const std::filesystem::path& dir() const { return tmp_.path(); }

  private:
    TempDir tmp_;
};

}  // namespace orvane::test
