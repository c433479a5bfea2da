#!/usr/bin/env bash
# Runs at_spi_check.py against PROGRAM with a real accessibility bus: its own
# session bus, the AT-SPI bus launcher and registry, and an X server of its
# own (Xvfb).
# Exit 77 (skipped) when one of them is not installed.
#   run_at_spi_check.sh PROGRAM
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [[ -x $candidate ]] && launcher=$candidate && break
done
if [[ -z $launcher ]] || ! command -v Xvfb >/dev/null || ! command -v dbus-run-session >/dev/null \
   || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "skipped: needs at-spi2-core, python3-pyatspi, xvfb and dbus"
  exit 77
fi
tmp=$(mktemp -d)
# A display number away from the usual ones (other test runs on the machine
# start Xvfb on :0, :1 or :99), tried again on another when it is taken.
display=""
for _ in 1 2 3 4 5; do
  candidate=$((RANDOM % 600 + 300))
  : >"$tmp/display"
  Xvfb ":$candidate" -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp \
    3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $tmp/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  display=$(head -n1 "$tmp/display" 2>/dev/null)
  [[ -n $display ]] && break
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
done
if [[ -z $display ]]; then
  echo "Xvfb did not start:"; cat "$tmp/xvfb.log"
  rm -rf "$tmp"; exit 1
fi
export DISPLAY=":$display" AT_SPI_LAUNCHER=$launcher
dbus-run-session -- bash -c '
  "$AT_SPI_LAUNCHER" --launch-immediately &
  launcher_pid=$!
  # The accessibility bus is up once the launcher answers for its address.
  for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
      org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
  done
  /usr/bin/python3 "$0" "$1"
  status=$?
  kill "$launcher_pid" 2>/dev/null
  wait "$launcher_pid" 2>/dev/null
  exit $status' "$here/at_spi_check.py" "$program"
status=$?
if [[ $status -ne 0 ]]; then
  kill -0 "$xvfb_pid" 2>/dev/null && echo "X server still running" || echo "X server gone"
  echo "X server log:"; cat "$tmp/xvfb.log"
fi
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
rm -rf "$tmp"
exit $status
