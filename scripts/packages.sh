#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing, then the 32-bit
# side of Wine the i686 tests run on (scripts/wine-i386.sh, a cache outside the tree).
set -euo pipefail

packages=(
  cmake make ccache dpkg-dev python3 gcc
  mingw-w64 mingw-w64-tools
  wine64 libwine-dev
  xvfb x11-apps imagemagick
  protobuf-compiler googletest libstb-dev
  wixl
)
# Installed without the packages they recommend: qemu-user recommends qemu-user-binfmt, which would
# register its emulators with the kernel for every foreign program; the tests start qemu-i386 by name.
bare_packages=(qemu-user)

missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}
mapfile -t missing_packages < <(missing "${packages[@]}")
mapfile -t missing_bare < <(missing "${bare_packages[@]}")

if [ $((${#missing_packages[@]} + ${#missing_bare[@]})) -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing_packages[*]} ${missing_bare[*]} (run as root, or install them first)" >&2
    exit 1
  fi
  echo "installing: ${missing_packages[*]} ${missing_bare[*]}"
  apt-get update -qq
  if [ ${#missing_packages[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing_packages[@]}" >/dev/null
  fi
  if [ ${#missing_bare[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing_bare[@]}" >/dev/null
  fi
fi

"$(dirname "$0")/wine-i386.sh" >/dev/null
