# Sourced by the picture scripts: a virtual X display (Xvfb) of the size given (WIDTHxHEIGHT) and
# the pictures' own Wine prefix (build/wine-display) on Wine's X11 driver, both stopped when the
# script exits. The tests' prefix keeps its null driver and is never switched. Sets root, out (the
# pictures folder) and display.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="$root/build/wine-display" OV_WINE_GRAPHICS=x11
. "$root/scripts/wine-env.sh"
out="$root/build/pictures"
mkdir -p "$out"
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
display=":$n"
Xvfb "$display" -screen 0 "${1}x24" -nolisten tcp </dev/null >/dev/null 2>&1 &
xvfb=$!
stop_display() {
  "$root/scripts/wine-prefix.sh" stop
  kill "$xvfb" 2>/dev/null || true
}
trap stop_display EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
export DISPLAY="$display"
"$root/scripts/wine-prefix.sh" start
