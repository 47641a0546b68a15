#!/usr/bin/env bash
# Re-makes the user guide's pictures (docs/guide/*.png) from the real program: runs the
# end-to-end test, which drives Orvane under Xvfb against the demo provider and photographs every
# state, and keeps small copies (128 colours) of the pictures the README's user guide shows.
#
#   scripts/guide-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
command -v convert >/dev/null || { echo "ImageMagick is needed (scripts/packages.txt)" >&2; exit 2; }
cmake --build "$build" -j2 --target test_e2e >/dev/null

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
ORVANE_E2E_SHOTS=$shots "$build/bin/test_e2e" >"$shots/test.log" 2>&1 ||
    { grep -A8 "Failure" "$shots/test.log" | grep -v "^UI " >&2; echo "the end-to-end test failed" >&2; exit 1; }

mkdir -p docs/guide
for name in login main-online main-in-call incoming-call settings phone-book about; do
    [[ -f $shots/$name.png ]] || { echo "no picture $name was taken" >&2; exit 1; }
    convert "$shots/$name.png" -strip +dither -colors 128 "PNG8:docs/guide/$name.png"
done
ls -l docs/guide
