#!/usr/bin/env bash
# Resident memory of the softphone logged in, registered and idle, under Xvfb against the local
# demo provider, in a private home. Logs in with demo account 1001 through the login dialog
# (xdotool clicks and types at the skin's places), waits until the number is registered and the
# window has been idle for SETTLE seconds, then prints VmRSS and VmHWM.
#
#   scripts/measure-idle.sh [BUILD_DIR] [SETTLE]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
settle=${2:-10}
program=$(realpath "$build/bin/orvane")
[[ -x $program ]] || { echo "no program at $program (build first)" >&2; exit 2; }
for tool in Xvfb xdotool kamailio stund python3; do
    command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/packages.txt)" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=
app_pid=
export ORVANE_DEMO_DIR=$work/provider
export ORVANE_CONSOLE=$PWD/$build/bin/orvane-console
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    tools/demo-provider/demo-provider stop >/dev/null 2>&1 || true
    [[ -n ${KEEP:-} ]] || rm -rf "$work"
}
trap cleanup EXIT

# The centre of entry N of a skin file's section ("N=NAME, x, y, w, h, ..." for BUTTONINFO;
# PHONENUMBERINFO has five more fields before the rectangle).
skin_point() {
    local file=$1 section=$2 entry=$3 first=3
    [[ $section == PHONENUMBERINFO ]] && first=8
    awk -F'[=,]' -v s="[$section]" -v n="$entry" -v f="$first" '
        /^\[/ { inside = ($0 == s); next }
        inside && $1 == n { printf "%d %d\n", $(f) + $(f + 2) / 2, $(f + 1) + $(f + 3) / 2 }' \
        "assets/skin-source/$file"
}

wait_trace() {
    local pattern=$1
    for _ in $(seq 300); do
        grep -Eq "$pattern" "$work/orvane.log" && return 0
        sleep 0.1
    done
    echo "timed out waiting for: $pattern" >&2
    cat "$work/orvane.log" >&2
    exit 1
}

tools/demo-provider/demo-provider start >/dev/null

source scripts/lib/xvfb.sh
start_xvfb "$work"

home=$work/home
mkdir -p "$home"/{config,data,cache,state,runtime}
chmod 700 "$home/runtime"
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$home/runtime QT_QPA_PLATFORM=xcb \
    ORVANE_TRACE_UI=1 "$program" >"$work/orvane.log" 2>&1 &
app_pid=$!

wait_trace '^UI shown login_skin\.ini window'
login=$(grep -Eo '^UI shown login_skin\.ini window 0x[0-9a-f]+' "$work/orvane.log" | awk '{print $5}')
click() { xdotool mousemove --sync --window "$login" $1 click 1; sleep 0.3; }
sign_in=$(skin_point login_skin.ini BUTTONINFO 1)
click "$sign_in" # the language step
click "$(skin_point login_skin.ini PHONENUMBERINFO 1)"
xdotool type --delay 60 1001
click "$(skin_point login_skin.ini PHONENUMBERINFO 2)"
xdotool type --delay 60 1234
click "$sign_in"
wait_trace '^UI label skin\.ini Call_STATUS Online'
wait_trace '^UI label skin\.ini USER_BALANCE .*[0-9]'
sleep "$settle"
rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$app_pid/status")
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$app_pid/status")
echo "idle logged in and registered: RSS $((rss / 1024)) MiB (peak $((hwm / 1024)) MiB)"
