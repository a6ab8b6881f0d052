#!/usr/bin/env bash
# Runs a Windows program of the build under the project's Wine prefix; ctest's emulator.
# A prefix not made yet is made first, so a program run by hand (a benchmark) gets the same
# null-driver prefix as the tests and not one Wine would make with its defaults.
#
# A test program (OV_TEST_START_CHECK set, as ctest sets it for each test) notes in a file that its
# main began. One that failed without that note never ran: Wine's start of the process failed (seen
# once in a whole run: an exit code in 0.04 s, faster than any start, and not a word printed). That
# start is said on standard error and run once more; a program that fails before its main again
# fails the test.
. "$(dirname "$0")/wine-env.sh"
[ -f "$WINEPREFIX/.configured" ] || "$(dirname "$0")/wine-prefix.sh" start

# A 32-bit program is started by the prefix's 64-bit start /wait, which ends with the program's
# Windows exit code: an emulated process is still leaving when the server, its last thread gone,
# ends it with SIGKILL, and its own exit status is lost. A 32-bit process of the run that died of a
# signal of its own fails the run whatever the exit code (the server then reports 0).
run_i686() {
  local faults status=0 program=$1
  shift
  faults=$(mktemp)
  [ -f "$program" ] && program=(/unix "$(readlink -f "$program")")
  OV_WINE32_FAULTS=$faults "$wine_system" start /wait /b "${program[@]}" "$@" || status=$?
  # The loader notes every status above 128 but SIGKILL's; only a fault signal (SIGILL, SIGTRAP,
  # SIGABRT, SIGBUS, SIGFPE, SIGSEGV) is the process's own death: the rest is what a Windows exit
  # code of that low byte gives (a test's child ending itself with a code of its own).
  if grep -E ' ended by signal (4|5|6|7|8|11)$' "$faults" >&2; then
    [ "$status" -ne 0 ] || status=1
  fi
  rm -f "$faults"
  return "$status"
}

run_once() {
  if [ "${OV_WINE_ARCH:-x86_64}" = i686 ]; then
    run_i686 "$@"
  else
    wine "$@"
  fi
}

if [ -z "${OV_TEST_START_CHECK:-}" ]; then
  run_once "$@"
  exit
fi

started=$(mktemp -u "${TMPDIR:-/tmp}/ov-started.XXXXXX")
trap 'rm -f "$started"' EXIT
export OV_TEST_STARTED="Z:${started//\//\\}"
for attempt in 1 2; do
  status=0
  run_once "$@" || status=$?
  if [ "$status" -eq 0 ] || [ -f "$started" ]; then
    exit "$status"
  fi
  echo "wine-run.sh: $1 ended with exit code $status before its main began (attempt $attempt)" >&2
done
exit "$status"
