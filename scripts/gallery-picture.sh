#!/usr/bin/env bash
# The toolkit gallery's picture: the gallery demo shown on a virtual X display (Xvfb) through Wine's
# X11 driver, captured with xwd and converted to build/pictures/uikit_gallery.png. Then the render
# engine's sample sheet (every image mode, markup tag and shape) is shown the same way and writes what
# the screen shows of its window to build/pictures/render_gallery.png. The prefix is switched to the
# X11 driver for this run only and given back its null driver afterwards.
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
out="$root/build/pictures"
mkdir -p "$out"
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
display=":$n"
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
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
log="$out/uikit_gallery.log"
wine "$root/build/x86_64/bin/uikit_gallery_demo.exe" 6000 </dev/null >"$log" 2>&1 &
demo=$!
shown() { xwininfo -root -tree -display "$display" 2>/dev/null | grep -q '"uikit test"'; }
for _ in $(seq 600); do grep -q "gallery shown" "$log" 2>/dev/null && shown && break; sleep 0.1; done
sleep 1
xwd -root -silent -display "$display" | convert xwd:- -crop 480x600+0+0 +repage "$out/uikit_gallery.png"
wait "$demo" || true
echo
echo "== Toolkit gallery =="
cat "$log"
echo "picture: build/pictures/uikit_gallery.png"

# The render engine's sample sheet: its window writes its own picture from the screen.
rm -f "$out/render_gallery.png"
echo
wine "$root/build/x86_64/bin/render_gallery_demo.exe" "$(winepath -w "$out/render_gallery.png")" </dev/null
echo "picture: build/pictures/render_gallery.png"
