#!/usr/bin/env bash
# Creates the project's Wine prefix on first use (Windows 10, null graphics driver for headless
# tests, or the driver OV_WINE_GRAPHICS names, as for the pictures' prefix), then starts one
# persistent wineserver and boots the prefix with its standard streams off the caller's pipes (in a
# file of the prefix), so Wine's background services never hold them and each test does not pay for
# a server start.
#
# Given a desktop holder (testing/DesktopHolder.cpp), the start also brings up the prefix's desktop
# through it, with its streams on /dev/null, and it keeps the desktop until the stop. Otherwise the
# first test program that needs the desktop starts its explorer.exe, which keeps that program's
# standard error, and a parallel run keeps the desktop in use: the test's output pipe stays open after
# it ended, and ctest waits on it until the test's time limit.
#
# The i686 programs' prefix is started only once its boot has started a 32-bit process: one whose
# boot did not is repaired, or refused with a message (check_wow64).
#
#   scripts/wine-prefix.sh start [desktop holder]|stop
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"

# Runs one step of the start with its streams in a file, not on the caller's pipes (Wine's background
# services keep them), and says which step failed, with what it printed and the free space (a full
# disk fails a prefix's boot without a word).
step() {
  local log="$WINEPREFIX/start-step.log"
  "$@" </dev/null >"$log" 2>&1 && return 0
  local status=$?
  echo "wine-prefix.sh: '$*' failed with exit code $status in $WINEPREFIX" >&2
  tail -n 20 "$log" >&2 2>/dev/null || true
  df -h "$WINEPREFIX" >&2 2>/dev/null || true
  return "$status"
}

# The 32-bit side of an i686 prefix: its boot fills syswow64 from a 32-bit process. A boot whose
# 32-bit processes did not start (Wine's 32-bit loader failing on this kernel) leaves it empty, and
# every 32-bit program of the prefix then fails ("could not load kernel32.dll"). Such a prefix is
# updated again as its first boot did it, Wine loading its own libraries where their files are not
# laid down yet (WINEBOOTSTRAPMODE), and refused when that starts no 32-bit process either.
wow64_filled() { [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; }

check_wow64() {
  [ "${OV_WINE_ARCH:-x86_64}" = i686 ] || return 0
  wow64_filled && return 0
  echo "wine-prefix.sh: the boot of $WINEPREFIX started no 32-bit process (its syswow64 is empty): updating it again" >&2
  step env WINEBOOTSTRAPMODE=1 "$wine_system" wineboot -u
  if wow64_filled; then
    echo "wine-prefix.sh: $WINEPREFIX repaired: its 32-bit side is in place" >&2
    return 0
  fi
  echo "wine-prefix.sh: $WINEPREFIX refused: Wine's 32-bit loader ($wine) starts no process here, so no 32-bit program can run in it" >&2
  return 1
}

# Starts the holder in a session of its own and waits until it says the desktop is up.
hold_desktop() {
  local ready="$WINEPREFIX/desktop-held"
  rm -f "$ready"
  setsid -w "$(dirname "$0")/wine-run.sh" "$1" "Z:${ready//\//\\}" </dev/null >/dev/null 2>&1 &
  local holder=$! tenths=0
  until [ -f "$ready" ]; do
    if ! kill -0 "$holder" 2>/dev/null || [ "$tenths" -ge 1200 ]; then
      echo "wine-prefix.sh: the desktop holder $1 did not bring the desktop up" >&2
      return 1
    fi
    sleep 0.1
    tenths=$((tenths + 1))
  done
}

case "${1:-start}" in
start)
  if [ ! -f "$WINEPREFIX/.configured" ]; then
    mkdir -p "$WINEPREFIX"
    step "$wine_system" wineboot -i
    step "$wine_system" reg add 'HKCU\Software\Wine' /v Version /d win10 /f
    step "$wine_system" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "${OV_WINE_GRAPHICS:-null}" /f
    step wineserver -w
    touch "$WINEPREFIX/.configured"
  fi
  # A server that already runs for this prefix (an earlier start, a test run by hand) is kept.
  wineserver -p </dev/null >/dev/null 2>&1 || true
  # The driver is set on each start: a prefix an older picture run left on X11 gets its own back.
  step "$wine_system" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "${OV_WINE_GRAPHICS:-null}" /f
  step "$wine_system" wineboot
  check_wow64
  [ -z "${2:-}" ] || hold_desktop "$2"
  ;;
stop)
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
  rm -f "$WINEPREFIX/desktop-held"
  ;;
esac
