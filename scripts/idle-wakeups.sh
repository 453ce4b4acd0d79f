#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the program costs while nobody touches it: wake-ups per second and CPU time of each of its
# threads over a stretch of idle time (60 s unless told), on a private X server with a window
# manager and a panel (Xvfb, openbox, tint2), with fresh settings.
#
#   scripts/idle-wakeups.sh [--seconds N] [--eye-breaks] [--settle N] [program [args...]]
#
# The program defaults to build/bin/sorrelwick. Wake-ups are the voluntary context switches of
# each thread (each time it went to sleep and was woken); CPU time comes from schedstat.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
settle=5
eye_breaks=false
while [[ $# -gt 0 ]]; do
    case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --settle) settle="$2"; shift 2 ;;
    --eye-breaks) eye_breaks=true; shift ;;
    --) shift; break ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
program=("$@")
[[ ${#program[@]} -eq 0 ]] && program=(build/bin/sorrelwick)

for tool in Xvfb openbox tint2; do
    command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/deps.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

display=":$((200 + RANDOM % 500))"
Xvfb "$display" -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
export DISPLAY=$display HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_CONFIG_HOME/Sorrelwick" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '{"hasOnboarded": true, "eyeBreaks": %s}\n' "$eye_breaks" >"$XDG_CONFIG_HOME/Sorrelwick/settings.json"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
tint2 >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

"${program[@]}" >"$work/program.log" 2>&1 &
app=$!
pids+=($app)
sleep "$settle"
kill -0 "$app" 2>/dev/null || { echo "the program ended:" >&2; cat "$work/program.log" >&2; exit 1; }

# One line per thread: tid name voluntary involuntary cpu-ns
sample() {
    for task in /proc/"$app"/task/*; do
        local tid=${task##*/} name vol invol cpu
        name=$(tr ' ' '_' <"$task/comm" 2>/dev/null) || continue
        vol=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null) || continue
        invol=$(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null) || continue
        cpu=$(awk '{print $1}' "$task/schedstat" 2>/dev/null) || continue
        echo "$tid $name $vol $invol $cpu"
    done
}

sample >"$work/before"
sleep "$seconds"
sample >"$work/after"

echo "idle for ${seconds} s: ${program[*]} (eye breaks $eye_breaks)"
awk -v secs="$seconds" '
    NR == FNR { vol[$1] = $3; invol[$1] = $4; cpu[$1] = $5; next }
    ($1 in vol) {
        w = ($3 - vol[$1]) / secs; n = ($4 - invol[$1]) / secs; c = ($5 - cpu[$1]) / 1e6
        printf "  %-8s %-18s %8.2f wake-ups/s %8.2f preempted/s %9.2f ms CPU\n", $1, $2, w, n, c
        tw += w; tc += c
    }
    END { printf "  total                       %8.2f wake-ups/s                      %9.2f ms CPU (%.3f %%)\n", tw, tc, tc / (secs * 10) }
' "$work/before" "$work/after"
