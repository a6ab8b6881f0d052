#!/usr/bin/env bash
# Runs the x86_64 suite under Wine (32-bit programs cannot run on this kernel).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
ctest --test-dir "$root/build/x86_64" --output-on-failure -j "$jobs" "$@"
