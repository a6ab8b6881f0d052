# Sourced by the Wine scripts: the project-local prefix and quiet Wine.
# OV_WINE_ARCH=i686 selects the 32-bit programs' own prefix (build/wine32) and Wine's 32-bit loader
# under emulation (scripts/wine-i386.sh); the prefix's server and system processes stay 64-bit.
# $wine runs the program given; $wine_system runs the prefix's own tools (boot, registry).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "${OV_WINE_ARCH:-x86_64}" = i686 ]; then
  wine_i386=$("$root/scripts/wine-i386.sh")
  export WINEPREFIX=${WINEPREFIX:-$root/build/wine32}
  wine=$wine_i386/wine
  wine_system=$wine_i386/wine64
else
  export WINEPREFIX=${WINEPREFIX:-$root/build/wine}
  wine=wine
  wine_system=wine
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win64
# No mono or gecko installers at boot: nothing here needs them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
