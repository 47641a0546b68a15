# Sourced by the measuring scripts: start_xvfb WORK_DIR starts Xvfb on a free display of its own
# (from :120 up, away from the displays desktop sessions and other tools pick first), sets
# DISPLAY and xvfb_pid; the caller stops it by that PID. -noreset: a program that ends must not
# make the server reset under the next one connecting.
start_xvfb() {
    local work=$1 n
    for n in $(seq 120 199); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 100); do
            [[ -e /tmp/.X11-unix/X$n ]] && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.05
        done
        if kill -0 "$xvfb_pid" 2>/dev/null && [[ -e /tmp/.X11-unix/X$n ]]; then
            export DISPLAY=:$n
            return 0
        fi
        xvfb_pid=
    done
    echo "Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    return 1
}
