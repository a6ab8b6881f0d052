#!/usr/bin/env bash
# Creates the project's Wine prefix on first use (Windows 10, null graphics driver for
# headless tests, or the driver OV_WINE_GRAPHICS names, as for the pictures' prefix), then starts one persistent wineserver and boots the prefix with all
# standard streams on /dev/null, so Wine's background services never hold the caller's
# pipes and each test does not pay for a server start.
#
#   scripts/wine-prefix.sh start|stop
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"

case "${1:-start}" in
start)
  if [ ! -f "$WINEPREFIX/.configured" ]; then
    mkdir -p "$WINEPREFIX"
    "$wine_system" wineboot -i </dev/null >/dev/null 2>&1
    "$wine_system" reg add 'HKCU\Software\Wine' /v Version /d win10 /f </dev/null >/dev/null 2>&1
    "$wine_system" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "${OV_WINE_GRAPHICS:-null}" /f </dev/null >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.configured"
  fi
  # A server that already runs for this prefix (an earlier start, a test run by hand) is kept.
  wineserver -p </dev/null >/dev/null 2>&1 || true
  # The driver is set on each start: a prefix an older picture run left on X11 gets its own back.
  "$wine_system" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "${OV_WINE_GRAPHICS:-null}" /f </dev/null >/dev/null 2>&1
  "$wine_system" wineboot </dev/null >/dev/null 2>&1
  ;;
stop)
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
  ;;
esac
