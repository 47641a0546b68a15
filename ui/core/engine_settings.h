#pragma once
// The SIP engine's configuration from the settings record.
#include "app/client_settings.h"
#include "sip/engine_config.h"

namespace orvane::ui {

sip::EngineConfig EngineConfigFromSettings(const app::ClientSettings& settings);

}  // namespace orvane::ui
