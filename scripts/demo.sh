#!/usr/bin/env bash
# The product end to end under Wine. Builds both trees and boots the project's Wine prefix, then:
# 0. the installer: the test package installed and removed by msiexec, which runs Felsup.dll's custom
#    actions, with the registry difference of each step;
# 1. the meeting-client link: the demo program installs the stand-in meeting client, starts it,
#    drives it through the access functions and prints what went over the link;
# 2. the scheduling component's own road: Ostrel.dll loaded as the add-in loads it, a meeting
#    committed, read back, updated and deleted through its objects;
# 3. the main road: the add-in registered with regsvr32 (for the current user when that works,
#    else for the machine), created by its ProgID in the simulated calendar host, and a scripted
#    session in an appointment window (add a meeting through the component's options window, whose
#    picture goes to build/pictures/addin_options_window.png, move it, edit its invitation, cancel
#    it) against the stand-in meeting client; the add-in is unregistered again at the end;
# 4. the launcher: Brevik.exe takes over the sip: handler and gives it back, checks for an update of
#    the add-in (its dialog answered by the demo) and sends a Lync invitation through the stand-in
#    meeting client;
# 5. the toolkit gallery's accessible tree as a screen reader walks it, then the gallery's picture.
# Each wait dialog closes by itself on the client's reply; message boxes are answered by the demo.
# The prefix is stopped at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/build.sh
scripts/wine-prefix.sh start
bin=build/x86_64/bin
addin="$bin/Mernow64.dll"
progid='HKCR\OVOutlookPlugin.OutlookConnector'
registration=""

unregister() {
  case "$registration" in
  user) scripts/wine-run.sh regsvr32 /s /u /n /i:user "$addin" </dev/null >/dev/null 2>&1 || true ;;
  machine) scripts/wine-run.sh regsvr32 /s /u "$addin" </dev/null >/dev/null 2>&1 || true ;;
  esac
}
trap 'unregister; scripts/wine-prefix.sh stop' EXIT

scripts/wine-run.sh "$bin/installer_demo.exe"
scripts/wine-run.sh "$bin/meeting_demo.exe"
scripts/wine-run.sh "$bin/ostrel_demo.exe"

echo
echo "== Add-in: registering $(basename "$addin") with regsvr32 =="
registered() { scripts/wine-run.sh reg query "$progid" </dev/null >/dev/null 2>&1; }
if scripts/wine-run.sh regsvr32 /s /n /i:user "$addin" </dev/null >/dev/null 2>&1 && registered; then
  registration=user
  echo "registered for the current user (regsvr32 /n /i:user)"
else
  scripts/wine-run.sh regsvr32 /s /u /n /i:user "$addin" </dev/null >/dev/null 2>&1 || true
  scripts/wine-run.sh regsvr32 /s "$addin" </dev/null >/dev/null 2>&1
  registration=machine
  echo "registered for the machine (regsvr32): this Wine's class root does not show per-user classes"
fi
mkdir -p build/pictures
scripts/wine-run.sh "$bin/addin_demo.exe" "$(scripts/wine-run.sh winepath -w "$root/build/pictures" 2>/dev/null)"
if [ -f build/pictures/addin_options_window.bmp ]; then
  convert build/pictures/addin_options_window.bmp build/pictures/addin_options_window.png
  rm -f build/pictures/addin_options_window.bmp
fi
unregister
registration=""
echo "add-in unregistered"

scripts/wine-run.sh "$bin/launcher_demo.exe"

# The toolkit gallery as a screen reader reads it: its accessible tree and the focus announcements.
scripts/wine-run.sh "$bin/uikit_accessibility_demo.exe"

# The toolkit gallery on a virtual display; its picture goes to build/pictures/.
scripts/gallery-picture.sh

# The meeting options windows and the warning dialog on a virtual display; pictures in build/pictures/.
scripts/options-pictures.sh
