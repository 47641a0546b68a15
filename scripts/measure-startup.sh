#!/usr/bin/env bash
# Start-up time and idle memory of the softphone under Xvfb, in a private settings folder.
#
#   scripts/measure-startup.sh [BUILD_DIR] [RUNS]
#
# Prints, per run, the time from the process start until the main window is mapped, and the
# resident memory 3 s later; then the median time and the largest RSS.
set -euo pipefail

build=${1:-build}
runs=${2:-5}
program=$(realpath "$build/bin/orvane")
[[ -x $program ]] || { echo "no program at $program (build first)" >&2; exit 2; }
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null ||
    { echo "Xvfb and xwininfo are needed (packages xvfb, x11-utils)" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$(realpath "$0")")/lib/xvfb.sh"
start_xvfb "$work"
display=$DISPLAY

times=()
max_rss=0
for run in $(seq "$runs"); do
    home="$work/run$run"
    mkdir -p "$home"/{config,data,cache,runtime}
    chmod 700 "$home/runtime"
    start=$(date +%s%N)
    DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
        XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/runtime \
        "$program" >"$home/out.log" 2>&1 &
    app_pid=$!
    shown=
    for _ in $(seq 2000); do
        if DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q '"Orvane'; then
            shown=$(date +%s%N)
            break
        fi
        kill -0 "$app_pid" 2>/dev/null || break
    done
    if [[ -z $shown ]]; then
        echo "run $run: no window appeared" >&2
        cat "$home/out.log" >&2
        exit 1
    fi
    sleep 3
    rss_kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$app_pid/status")
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=
    ms=$(( (shown - start) / 1000000 ))
    times+=("$ms")
    (( rss_kib > max_rss )) && max_rss=$rss_kib
    echo "run $run: window after ${ms} ms, RSS $((rss_kib / 1024)) MiB"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "median start-up ${median} ms; largest RSS $((max_rss / 1024)) MiB"
