#!/usr/bin/env bash
# Runs a Windows program of the build under the project's Wine prefix; ctest's emulator.
# A prefix not made yet is made first, so a program run by hand (a benchmark) gets the same
# null-driver prefix as the tests and not one Wine would make with its defaults.
. "$(dirname "$0")/wine-env.sh"
[ -f "$WINEPREFIX/.configured" ] || "$(dirname "$0")/wine-prefix.sh" start
[ "${OV_WINE_ARCH:-x86_64}" = i686 ] || exec wine "$@"

# A 32-bit program is started by the prefix's 64-bit start /wait, which ends with the program's
# Windows exit code: an emulated process is still leaving when the server, its last thread gone,
# ends it with SIGKILL, and its own exit status is lost. A 32-bit process of the run that died of a
# signal of its own fails the run whatever the exit code (the server then reports 0).
faults=$(mktemp)
trap 'rm -f "$faults"' EXIT
program=$1
shift
[ -f "$program" ] && program=(/unix "$(readlink -f "$program")")
status=0
OV_WINE32_FAULTS=$faults "$wine_system" start /wait /b "${program[@]}" "$@" || status=$?
# The loader notes every status above 128 but SIGKILL's; only a fault signal (SIGILL, SIGTRAP,
# SIGABRT, SIGBUS, SIGFPE, SIGSEGV) is the process's own death: the rest is what a Windows exit code
# of that low byte gives (a test's child ending itself with a code of its own).
if grep -E ' ended by signal (4|5|6|7|8|11)$' "$faults" >&2; then
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
