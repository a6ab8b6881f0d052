#!/usr/bin/env bash
# Configures and builds the x86_64 and i686 trees under build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc)}

for arch in x86_64 i686; do
  scripts/deps.sh "$arch" "build/deps-$arch.cmake"
  if [ ! -f "build/$arch/CMakeCache.txt" ]; then
    cmake -S . -B "build/$arch" -G "Unix Makefiles" -C "build/deps-$arch.cmake" \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch.cmake" >/dev/null
  fi
  cmake --build "build/$arch" -j "$jobs" -- --no-print-directory
done
