#!/usr/bin/env bash
# Sets everything up and starts Orvane's main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if (($# == 0)); then set -- --show-settings; fi
exec build/bin/orvane-console "$@"
