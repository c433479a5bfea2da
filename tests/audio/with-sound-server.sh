#!/usr/bin/env bash
# Runs a command beside a private sound server: PipeWire, WirePlumber and
# PipeWire's pulse server in a temporary runtime folder (nothing of the
# user's session is touched), with a null sink standing for the headset's
# card (api.alsa.card = $ZR7_TEST_CARD) as the default output and a virtual
# microphone as the default input. Where the desktop runs PulseAudio (and so
# PipeWire is not installed) a private PulseAudio stands in, for the mixer
# part only. Exits 77 (skipped) when neither is installed; ./scripts/test
# installs them.
set -uo pipefail
card=${ZR7_TEST_CARD:-5}
kind=pipewire
for tool in pipewire wireplumber pipewire-pulse pactl pw-dump pw-metadata; do
  command -v "$tool" >/dev/null || kind=
done
if [[ -z $kind ]] && command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
  kind=pulseaudio
fi
if [[ -z $kind ]]; then
  echo "with-sound-server: neither PipeWire (with WirePlumber, pipewire-pulse) nor PulseAudio: skipped"
  exit 77
fi
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]] && command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- "$0" "$@"
fi

runtime=$(mktemp -d /tmp/zr7-sound.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime PIPEWIRE_RUNTIME_DIR=$runtime PULSE_RUNTIME_PATH=$runtime/pulse
export HOME=$runtime/home XDG_CONFIG_HOME=$runtime/config XDG_STATE_HOME=$runtime/state
unset PULSE_SERVER PIPEWIRE_REMOTE
mkdir -p "$HOME"

show_logs() {
  for log in "$runtime"/*.log; do echo "--- $log"; tail -20 "$log"; done
}

if [[ $kind == pipewire ]]; then
  pipewire >"$runtime/pipewire.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [[ -S $runtime/pipewire-0 ]] && break; sleep 0.1; done
  wireplumber >"$runtime/wireplumber.log" 2>&1 &
  pids+=($!)
  pipewire-pulse >"$runtime/pulse.log" 2>&1 &
  pids+=($!)
else
  pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n \
    --load=module-native-protocol-unix --load=module-null-sink \
    >"$runtime/pulseaudio.log" 2>&1 &
  pids+=($!)
fi
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
if ! pactl info >/dev/null 2>&1; then
  echo "with-sound-server: the sound server did not start"
  show_logs
  exit 1
fi
pactl load-module module-null-sink sink_name=zr7_headset \
  "sink_properties=api.alsa.card=$card device.description=Headset" >/dev/null
if [[ $kind == pipewire ]]; then
  pactl load-module module-null-sink sink_name=zr7_microphone media.class=Audio/Source/Virtual >/dev/null
else
  pactl load-module module-null-source source_name=zr7_microphone >/dev/null
fi
pactl set-default-sink zr7_headset
pactl set-default-source zr7_microphone

echo "with-sound-server: private $kind in $runtime"
export ZR7_SOUND_SERVER=$runtime ZR7_SOUND_SERVER_KIND=$kind ZR7_TEST_CARD=$card
"$@"
status=$?
[[ $status -eq 0 ]] || show_logs
exit $status
