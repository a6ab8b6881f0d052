#!/usr/bin/env bash
# Runs a Windows program of the build under the project's Wine prefix; ctest's emulator.
# A prefix not made yet is made first, so a program run by hand (a benchmark) gets the same
# null-driver prefix as the tests and not one Wine would make with its defaults.
. "$(dirname "$0")/wine-env.sh"
[ -f "$WINEPREFIX/.configured" ] || "$(dirname "$0")/wine-prefix.sh" start
exec wine "$@"
