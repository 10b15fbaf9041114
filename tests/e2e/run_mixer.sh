#!/usr/bin/env bash
# Starts the built mixer on a data folder of its own, as a user would, and
# checks what a newcomer sees: the console lines, the window and layer 1's
# clip on the output area; then ends it with SIGTERM.
# Usage: run_mixer.sh LUNARDE_EXECUTABLE FIXTURES_FOLDER REPO_DATA_FOLDER
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 5000x1200x24" "$0" "$@"
fi
exe="$1"; fixtures="$2"; repo_data="$3"

work="$(mktemp -d /tmp/lunarde-e2e-XXXXXX)"
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$work/out.log" || true; echo "--- stderr"; cat "$work/err.log" || true; exit 1; }

# The data folder: the repo's interface and panels, flat clips whose colour is known.
data="$work/data"
mkdir -p "$data/interface" "$data/_videos/first" "$data/_videos/second"
for f in "$repo_data"/interface/*; do ln -s "$f" "$data/interface/"; done
[ -e "$data/interface/fonts" ] || ln -s "$fixtures/interface/fonts" "$data/interface/fonts"
[ -e "$data/interface/null.mov" ] || ln -s "$fixtures/interface/null.mov" "$data/interface/null.mov"
[ -e "$repo_data/gui.xml" ] && ln -s "$repo_data/gui.xml" "$data/gui.xml"
ln -s "$fixtures/_3D" "$data/_3D"
ln -s "$repo_data/_images" "$data/_images"
# Layer 1 starts on a clip of the second folder; both hold only red.
ln -s "$fixtures/clips/red.mov" "$data/_videos/first/red.mov"
ln -s "$fixtures/clips/red.mov" "$data/_videos/second/red.mov"

# The mixer is told the number and binds it itself, so the port is given up
# just before it starts. The window is short and the kernel picks from a wide
# range; a port taken in between fails the test loudly (no "listening" line
# below), never silently.
port="$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("", 0)); print(s.getsockname()[1])')"

LUNARDE_DATA="$data/" LUNARDE_OSC_PORT="$port" LUNARDE_SERIAL=/nonexistent/lunarde-serial \
  "$exe" >"$work/out.log" 2>"$work/err.log" &
pid=$!

wait_for() {   # seconds, command...
  local limit=$1; shift
  local i
  for ((i = 0; i < limit * 10; i++)); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the mixer ended early"
    sleep 0.1
  done
  return 1
}

listening="listening for osc messages on port $port"
wait_for 120 grep -q "$listening" "$work/out.log" || fail "no line \"$listening\""
codec_line=$(grep -n "codec (" "$work/out.log" | head -1 | cut -d: -f1)
listen_line=$(grep -n "$listening" "$work/out.log" | head -1 | cut -d: -f1)
[ -n "$codec_line" ] || fail "no codec list"
[ "$codec_line" -lt "$listen_line" ] || fail "the codec list comes after the osc line"

window=
find_window() { window=$(xdotool search --name '^Lunarde 2$' 2>/dev/null | head -1); [ -n "$window" ]; }
wait_for 60 find_window || fail "no window titled \"Lunarde 2\""

sized() { xwininfo -id "$window" | grep -q "Width: 2080" && xwininfo -id "$window" | grep -q "Height: 900"; }
wait_for 60 sized || fail "the window is not 2080 x 900: $(xwininfo -id "$window" | grep -E 'Width|Height' | tr '\n' ' ')"

# Layer 1's clip (red) fills the output area, right of the 1440-pixel interface.
red_at() {   # x y
  local c
  c=$(import -window "$window" -crop "1x1+$1+$2" +repage txt:- 2>/dev/null | tail -1)
  [[ "$c" =~ \(([0-9]+),([0-9]+),([0-9]+) ]] || return 1
  [ "${BASH_REMATCH[1]}" -ge 240 ] && [ "${BASH_REMATCH[2]}" -le 15 ] && [ "${BASH_REMATCH[3]}" -le 15 ]
}
wait_for 60 red_at 1760 240 || fail "the output area does not show layer 1's clip"
red_at 1450 10 || fail "the output's top left is not layer 1's clip"
red_at 2070 470 || fail "the output's bottom right is not layer 1's clip"
red_at 1000 240 && fail "the interface area shows the clip"

kill -TERM "$pid"
status=0
for ((i = 0; i < 300; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the mixer did not end on SIGTERM"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
grep -q -E "AddressSanitizer|Segmentation|terminate called" "$work/err.log" && fail "the mixer crashed"
echo "ok: window, console lines and layer 1 shown; ended by SIGTERM"
