#!/usr/bin/env bash
# --tray on a desktop with a system tray (Xvfb, and a stand-in tray host on a
# private session bus): the tray icon registers, no window appears, the same
# worker threads run as in a normal start, and a click on the icon opens the
# window. Usage: tray-start-test.sh PROGRAM TRAY_HOST
set -uo pipefail
if [[ -z "${NUVARO_TRAY_TEST_INNER:-}" ]]; then
  for tool in xvfb-run xdotool dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
  done
  export NUVARO_TRAY_TEST_INNER=1
  exec xvfb-run -a dbus-run-session -- "$0" "$@"
fi
program=$1
tray_host=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/nuvaro-tray-test.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
wait_for() {  # wait_for SECONDS COMMAND...: true once COMMAND succeeds
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS >= end)) && return 1
    sleep 0.2
  done
}
worker_names() { cat /proc/"$1"/task/*/comm 2>/dev/null | grep '^zr7-worker-' | sort | xargs; }
# A mapped window of the program started last (Qt sets _NET_WM_PID).
has_visible_window() { [[ -n "$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null)" ]]; }
start_program() {  # start_program NAME ARGS...: a fresh home for each run
  local home="$work/$1"
  shift
  mkdir -p "$home/run" && chmod 700 "$home/run"
  HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" QT_QPA_PLATFORM=xcb NUVARO_DEBUG=1 LANG=C.UTF-8 \
    "$program" --simulate-only=mouse "$@" >"$home.log" 2>&1 &
  pids+=($!)
  program_pid=$!
}
stop_program() {
  kill "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
}

# The workers of a normal start (no tray yet: the window shows).
start_program normal
# Upper bounds, for a loaded machine: a start normally takes a second or two.
wait_for 120 has_visible_window || fail "a normal start shows no window"
normal_workers=$(worker_names "$program_pid")
[[ "$normal_workers" == *zr7-worker-0* ]] || fail "a normal start runs no discovery worker ($normal_workers)"
stop_program

# The tray host, then the start in the tray.
mkfifo "$work/host.in"
"$tray_host" <"$work/host.in" >"$work/host.log" 2>&1 &
pids+=($!)
exec 3>"$work/host.in"
wait_for 10 grep -q '^ready' "$work/host.log" || fail "the tray host did not start"
start_program tray --tray
wait_for 120 grep -q '^item ' "$work/host.log" || fail "no tray icon registered"
# Past the first discovery pass, with the mouse's page connected.
announced() { grep -q '，0d0d' "$work/tray.log" && [[ "$(worker_names "$program_pid")" == "$normal_workers" ]]; }
wait_for 120 announced || fail "workers after a tray start: '$(worker_names "$program_pid")', normal: '$normal_workers'"
sleep 2
if has_visible_window; then
  fail "a start in the tray shows a window"
else
  pass "tray icon, no window, workers: $normal_workers"
fi
echo activate >&3
if wait_for 60 has_visible_window; then
  pass "a click on the tray icon opens the window"
else
  fail "a click on the tray icon does not open the window"
fi
stop_program
exec 3>&-
if ((failures)); then
  echo "--- program"; tail -15 "$work/normal.log" "$work/tray.log" 2>/dev/null; echo "--- tray host"; cat "$work/host.log"
  echo "$failures check(s) failed"
  exit 1
fi
echo "tray start test passed"
