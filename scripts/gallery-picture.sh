#!/usr/bin/env bash
# The toolkit gallery's picture: the gallery demo shown on a virtual X display (Xvfb) through Wine's
# X11 driver, captured with xwd and converted to build/pictures/uikit_gallery.png; the launcher's
# update dialog the same way to build/pictures/update_dialog.png. Then the render
# engine's sample sheet (every image mode, markup tag and shape) is shown the same way and writes what
# the screen shows of its window to build/pictures/render_gallery.png. The display and the prefix come
# from x11-display.sh.
set -euo pipefail
. "$(dirname "$0")/x11-display.sh" 1024x768

# The geometry (WxH+X+Y on the screen) of the top-level window with this title, empty while none.
window_geometry() {
  xwininfo -root -tree -display "$display" 2>/dev/null | awk -v title="\"$1\":" '
    index($0, title) { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+[+-]/) size = $i
                       split(size, wh, /[+-]/); print wh[1] $NF; exit }'
}

# Runs a demo program that shows one window for a while, waits until its log says it is shown and
# the window with this title is on the screen, and writes the window's picture.
capture() {
  local name=$1 title=$2 ready=$3
  shift 3
  local log="$out/$name.log" geometry=""
  wine "$@" </dev/null >"$log" 2>&1 &
  local demo=$!
  for _ in $(seq 600); do
    if grep -q "$ready" "$log" 2>/dev/null; then geometry=$(window_geometry "$title"); [ -n "$geometry" ] && break; fi
    sleep 0.1
  done
  sleep 1
  if [ -n "$geometry" ]; then
    # The window may be on the screen before its first paint, or before it is moved to its place:
    # its place is read again for each picture, and an all-black picture is taken again a little later.
    for _ in $(seq 5); do
      local now; now=$(window_geometry "$title"); [ -n "$now" ] && geometry=$now
      xwd -root -silent -display "$display" | convert xwd:- -crop "$geometry" +repage "$out/$name.png"
      [ "$(convert "$out/$name.png" -format '%[fx:maxima>0]' info:)" = 1 ] && break
      sleep 1
    done
  else
    echo "the window \"$title\" did not appear on the screen" >>"$log"
  fi
  wait "$demo" || true
  cat "$log"
  echo "picture: build/pictures/$name.png"
}

echo
echo "== Toolkit gallery =="
capture uikit_gallery "uikit test" "gallery shown" "$root/build/x86_64/bin/uikit_gallery_demo.exe" 6000
echo
echo "== Launcher: the update dialog =="
capture update_dialog "Orvantel Meetings for Outlook" "update dialog shown" \
  "$root/build/x86_64/bin/update_dialog_demo.exe" 6000

# The render engine's sample sheet: its window writes its own picture from the screen.
rm -f "$out/render_gallery.png"
echo
wine "$root/build/x86_64/bin/render_gallery_demo.exe" "$(winepath -w "$out/render_gallery.png")" </dev/null
echo "picture: build/pictures/render_gallery.png"
