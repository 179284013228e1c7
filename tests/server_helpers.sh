# Sourced by the tests that start servers of their own (X servers, compositors): a temporary
# folder, work, and the processes started, pids, both gone when the test ends, passed, failed or
# stopped; and an Xvfb on a free display number.
# shellcheck shell=bash

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts an Xvfb (with ARGS added) on a free display number, which it sets number to.
start_xvfb() { # ARGS...
    local file=$work/display.$RANDOM
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset "$@" 3>"$file" \
        >"$file.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        [[ -s $file ]] && break
        sleep 0.05
    done
    [[ -s $file ]] || { echo "FAIL: Xvfb did not start:" >&2; cat "$file.log" >&2; exit 1; }
    number=$(head -n1 "$file")
}
