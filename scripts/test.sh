#!/usr/bin/env bash
# Runs the test suite under Wine.
#
#   scripts/test.sh                   the x86_64 suite, then the 32-bit set of the i686 tree
#   scripts/test.sh <ctest args>      x86_64 tests only (-R <regex> runs some again)
#   scripts/test.sh --i686 [args]     i686 tests only: the 32-bit set, or what the ctest args select
#
# The i686 programs run through Wine's 32-bit loader under emulation (scripts/wine-i386.sh), in a
# prefix of their own (build/wine32).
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
[ $# -gt 0 ] || run_i686
