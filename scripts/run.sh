#!/usr/bin/env bash
# Sets everything up, starts the local demo provider and Orvane, and stops the provider again
# when Orvane closes. Without a display, orvane-console runs against the demo provider instead
# (options after the command go to it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

provider=tools/demo-provider/demo-provider
export ORVANE_CONSOLE="$PWD/${ORVANE_BUILD_DIR:-build}/bin/orvane-console"
"$provider" stop >/dev/null 2>&1 || true
"$provider" start
trap '"$provider" stop' EXIT
trap 'exit 130' INT TERM

cat <<'TEXT'
Demo accounts (user ID / PIN / number): 1001 / 1234 / 4990001, 1002 / 5678 / 4990002.
Call 4990099 for the echo line, 4990090 for the tone line. Once logged in, try
  tools/demo-provider/demo-provider notify-content 1001       (offers a ring tone)
  tools/demo-provider/demo-provider send-text 1001 "Hello"    (sends a text message)
TEXT

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "${ORVANE_BUILD_DIR:-build}/bin/orvane" "$@"
else
    echo "run: no DISPLAY is set, so the softphone window cannot open; running orvane-console" \
        "against the demo provider instead (type 'login 1001 1234', then 'call 4990099';" \
        "'quit' ends it)."
    if (($# == 0)); then set -- --audio null; fi
    # The console reads no skin container: the profile and the proxy are named directly.
    "$ORVANE_CONSOLE" --profile assets/skin-source/skin.ini --proxy 127.0.0.1:5070 "$@"
fi
