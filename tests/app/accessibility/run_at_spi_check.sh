#!/usr/bin/env bash
# Runs at_spi_check.py against PROGRAM with a real accessibility bus: its own
# session bus, the AT-SPI bus launcher and registry, and an X server (Xvfb).
# Exit 77 (skipped) when one of them is not installed.
#   run_at_spi_check.sh PROGRAM
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [[ -x $candidate ]] && launcher=$candidate && break
done
if [[ -z $launcher ]] || ! command -v xvfb-run >/dev/null || ! command -v dbus-run-session >/dev/null \
   || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "skipped: needs at-spi2-core, python3-pyatspi, xvfb and dbus"
  exit 77
fi
export AT_SPI_LAUNCHER=$launcher
exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- bash -c '
  "$AT_SPI_LAUNCHER" --launch-immediately &
  launcher_pid=$!
  /usr/bin/python3 "$0" "$1"
  status=$?
  kill "$launcher_pid" 2>/dev/null
  wait "$launcher_pid" 2>/dev/null
  exit $status' "$here/at_spi_check.py" "$program"
