#!/usr/bin/env bash
# Runs the test suite under Wine.
#
#   scripts/test.sh                   the x86_64 suite, then the 32-bit set of the i686 tree and the
#                                     check that its programs start on either kind of kernel
#   scripts/test.sh <ctest args>      x86_64 tests only (-R <regex> runs some again)
#   scripts/test.sh --i686 [args]     i686 tests only: the 32-bit set, or what the ctest args select
#
# The i686 programs run through Wine's 32-bit loader under emulation (scripts/wine-i386.sh), in a
# prefix of their own (build/wine32); scripts/wine-i386-check.sh boots scratch prefixes as a kernel
# that runs 32-bit Linux programs and as one that does not.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}

run_i686() {
  [ $# -gt 0 ] || set -- -L i686_set
  ctest --test-dir "$root/build/i686" --output-on-failure -j "$jobs" "$@"
}

if [ "${1:-}" = --i686 ]; then
  shift
  run_i686 "$@"
  exit
fi
ctest --test-dir "$root/build/x86_64" --output-on-failure -j "$jobs" "$@"
[ $# -eq 0 ] || exit 0
status=0
run_i686 || status=$?
"$root/scripts/wine-i386-check.sh" || status=1
exit "$status"
