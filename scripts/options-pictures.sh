#!/usr/bin/env bash
# The meeting options UI's pictures: the demo program (testing/demo/options_windows_demo.cpp) shows the
# options window for an account and client that offer everything, for a meeting at the limits, for the
# largest meeting the service admits (at its top and at its end) and for a limited account, the
# duration warning (with its upgrade link and with a contact), a plain warning, the people picker
# with its search popup and the dial-in country picker on a virtual X
# display (Xvfb) through Wine's X11 driver, and paints each into a bitmap; they are converted to PNGs
# in build/pictures/. The display and the prefix come from x11-display.sh.
set -euo pipefail
. "$(dirname "$0")/x11-display.sh" 1024x1000
echo
echo "== Meeting options windows =="
wine "$root/build/x86_64/bin/options_windows_demo.exe" "$(winepath -w "$out")" --hold 500 </dev/null
for picture in options_window_all options_window_limits options_window_largest_top options_window_largest_end \
    options_window_limited options_window_limited_contact warning_dialog warning_dialog_contact warning_dialog_other \
    people_picker people_search_popup country_picker; do
  if [ -f "$out/$picture.bmp" ]; then
    convert "$out/$picture.bmp" "$out/$picture.png"
    rm -f "$out/$picture.bmp"
    echo "picture: build/pictures/$picture.png"
  fi
done
