#!/usr/bin/env bash
# The meeting options UI's pictures: the demo program (testing/demo/options_windows_demo.cpp) shows the
# options window for an account and client that offer everything and for a limited account, the
# duration warning (with its upgrade link and with a contact) and a plain warning on a virtual X
# display (Xvfb) through Wine's X11 driver, and paints each into a bitmap; they are converted to PNGs
# in build/pictures/. The prefix gets its null driver back afterwards.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
out="$root/build/pictures"
mkdir -p "$out"
n=95
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
display=":$n"
Xvfb "$display" -screen 0 1024x1000x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
xvfb=$!
drivers='HKCU\Software\Wine\Drivers'
restore() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  DISPLAY= wine reg add "$drivers" /v Graphics /d null /f </dev/null >/dev/null 2>&1 || true
  wineserver -k </dev/null >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
}
trap restore EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done

wineserver -k </dev/null >/dev/null 2>&1 || true
export DISPLAY="$display"
wine reg add "$drivers" /v Graphics /d x11 /f </dev/null >/dev/null 2>&1
wineboot </dev/null >/dev/null 2>&1
echo
echo "== Meeting options windows =="
wine "$root/build/x86_64/bin/options_windows_demo.exe" "$(winepath -w "$out")" --hold 500 </dev/null
for picture in options_window_all options_window_limited warning_dialog warning_dialog_contact warning_dialog_other; do
  if [ -f "$out/$picture.bmp" ]; then
    convert "$out/$picture.bmp" "$out/$picture.png"
    rm -f "$out/$picture.bmp"
    echo "picture: build/pictures/$picture.png"
  fi
done
