#!/usr/bin/env bash
# Provides the 32-bit side of Wine for the i686 test programs and prints the folder of its loaders.
#
# Installing Debian's wine32:i386 would make /usr/bin/wine prefer the 32-bit loader for every run,
# and not every kernel runs 32-bit Linux programs. So Debian's i386 Wine, of the same version as the
# installed wine64, and the few i386 libraries it loads are unpacked into a cache outside the tree
# (keyed by that version, like the cross-built dependencies), and its loader always runs under
# qemu-i386: user-mode emulation, started by a small script, with no binfmt handler registered.
# The folder printed (usr/lib/wine-emulated in the unpacked tree) holds
#   wine            that script: the 32-bit loader, through Wine's static preloader, under qemu-i386,
#                   with scripts/wine-i386-compat.c preloaded (what the emulator does unlike a kernel)
#   preloader.i386  that static preloader, under a name Wine never starts by itself
#   wine64          a copy of the installed 64-bit loader
#   wineserver      Debian's script, which runs the installed 64-bit server
#   i386/           the 32-bit loader itself and the compatibility library
# A Wine process starts another one through the loader beside its own, of the other's processor: it
# first tries "wine-preloader" in that folder and then the loader itself. There is no wine-preloader
# here, so a 64-bit process always reaches the script and the emulator, whether or not the kernel
# runs 32-bit programs itself (where it does, a preloader of that name would run natively, take the
# script for a program and fail). A prefix booted with this wine64 keeps its server and system
# processes 64-bit and still runs 32-bit programs, and a 32-bit program's 64-bit children run
# natively.
#
# The unpacked packages themselves stay arranged in usr/lib/wine as earlier versions of this script
# left them, which go on rewriting their own loader script there: a checkout of an earlier version
# and this one can share the cache. A cache of that earlier layout gets the folder above added.
#
#   scripts/wine-i386.sh
set -euo pipefail
shopt -s inherit_errexit

cache=${OV_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ovplugin-deps}

# The i386 libraries Wine's 32-bit side links or opens here: the C runtime, and FreeType and
# fontconfig for text (the rest of what libwine names is sound, video, devices and encryption).
libraries=(libc6 libgcc-s1 libfreetype6 libpng16-16 zlib1g libbrotli1 libfontconfig1 libexpat1)

wine_version=$(dpkg-query -W -f='${Version}' wine64 2>/dev/null || true)
if [ -z "$wine_version" ]; then
  echo "wine64 is not installed (scripts/packages.sh installs it)" >&2
  exit 1
fi
dir="$cache/wine-i386-$wine_version"
emulated=usr/lib/wine-emulated
compat_source="$(cd "$(dirname "$0")" && pwd)/wine-i386-compat.c"

# The script that starts the 32-bit loader.
loader_script() {
  cat <<'LOADER'
#!/bin/sh
# Wine's 32-bit loader under user-mode emulation on every kernel (scripts/wine-i386.sh). The first
# run's own re-execution through the preloader is skipped: the preloader is started here directly.
# A process that dies of a signal of its own (an emulator fault) is noted in the file
# OV_WINE32_FAULTS names; SIGKILL is the server's end of a process already exiting.
here=$(dirname "$(readlink -f "$0")")
export WINELOADERNOEXEC=1
ulimit -c 0
/usr/bin/qemu-i386 -L "${here%/usr/lib/wine-emulated}" -E LD_PRELOAD="$here/i386/ov-compat.so" \
  "$here/preloader.i386" "$here/i386/wine" "$@"
status=$?
if [ "$status" -gt 128 ] && [ "$status" -ne 137 ] && [ -n "${OV_WINE32_FAULTS:-}" ]; then
  printf '32-bit Wine process (%s) ended by signal %d\n' "$*" $((status - 128)) >> "$OV_WINE32_FAULTS"
fi
exit "$status"
LOADER
}

# The loader script and the compatibility library in the loaders' folder, written again whenever
# they change.
#   write_tools <loaders' folder> <unpacked tree>
write_tools() {
  local bin=$1 root=$2
  if ! loader_script | cmp -s - "$bin/wine"; then
    loader_script > "$bin/wine.$$"
    chmod +x "$bin/wine.$$"
    mv "$bin/wine.$$" "$bin/wine"
  fi
  cmp -s "$compat_source" "$bin/i386/ov-compat.c" && return 0
  gcc -m32 -O2 -fPIC -shared -nostdlib -ffreestanding -fno-stack-protector -Wall -Werror \
    -o "$bin/i386/ov-compat.so.$$" "$compat_source" "$root/lib/i386-linux-gnu/libc.so.6"
  mv "$bin/i386/ov-compat.so.$$" "$bin/i386/ov-compat.so"
  cp "$compat_source" "$bin/i386/ov-compat.c.$$"
  mv "$bin/i386/ov-compat.c.$$" "$bin/i386/ov-compat.c"
}

# The loaders' folder, made beside the unpacked packages' usr/lib/wine (in the arrangement
# lay_out_packages leaves) and put in place whole: a test run's programs call this script many at
# a time.
lay_out_loaders() {
  local root=$1 unpacked=$1/usr/lib/wine
  local work
  work=$(mktemp -d "$root/usr/lib/.wine-emulated.XXXXXX")
  mkdir "$work/i386"
  cp "$unpacked/i386/wine" "$work/i386/wine"
  cp "$unpacked/wine-preloader" "$work/preloader.i386"
  cp "$unpacked/wineserver" "$work/wineserver"
  cp /usr/lib/wine/wine64 "$work/wine64"
  write_tools "$work" "$root"
  chmod 755 "$work"
  mv -T "$work" "$root/$emulated" 2>/dev/null || rm -rf "$work"
}

if [ -f "$dir/.complete" ]; then
  [ -d "$dir/root/$emulated" ] || lay_out_loaders "$dir/root"
  write_tools "$dir/root/$emulated" "$dir/root"
  echo "$dir/root/$emulated"
  exit 0
fi

# A private apt configuration that knows i386 only, over the machine's own package sources: the
# machine's architectures and package state stay as they are.
private_apt() {
  local apt=$1 source_list source_parts
  eval "$(apt-config shell source_list Dir::Etc::SourceList/f source_parts Dir::Etc::SourceParts/d)"
  mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/preferences.d"
  : > "$apt/status"
  cat > "$apt/apt.conf" <<CONF
APT::Architecture "i386";
APT::Architectures { "i386"; };
APT::Sandbox::User "root";
Acquire::Languages "none";
Acquire::IndexTargets::deb-src::Sources::DefaultEnabled "false";
Dir::State "$apt";
Dir::State::Lists "$apt/lists";
Dir::State::status "$apt/status";
Dir::Cache "$apt";
Dir::Cache::archives "$apt/archives";
Dir::Etc::SourceList "$source_list";
Dir::Etc::SourceParts "$source_parts";
Dir::Etc::Preferences "$apt/preferences";
Dir::Etc::PreferencesParts "$apt/preferences.d";
CONF
}

# Copies zlib1.dll of libz-mingw-w64 as a Wine builtin library, as libwine's installation does.
install_zlib() {
  local windows=$1 in=/usr/i686-w64-mingw32/lib/zlib1.dll
  {
    head -c 64 "$in"
    printf 'Wine builtin DLL'
    printf '\0%.0s' $(seq 16)
    tail -c +97 "$in"
  } > "$windows/zlib1.dll"
}

# The unpacked packages' arrangement in usr/lib/wine that the cache has always had (earlier versions
# of this script run from there): the 32-bit loader in i386/, the static preloader named
# wine-preloader, a copy of the 64-bit loader.
lay_out_packages() {
  local root=$1 bin=$1/usr/lib/wine
  mkdir -p "$bin/i386"
  mv "$bin/wine" "$bin/i386/wine"
  rm -f "$bin/wine-preloader"
  mv "$bin/wine-preloader.static" "$bin/wine-preloader"
  cp /usr/lib/wine/wine64 "$bin/wine64"
  # The 64-bit loader finds its libraries from where it is started.
  mkdir -p "$root/usr/lib/x86_64-linux-gnu"
  ln -s /usr/lib/x86_64-linux-gnu/wine "$root/usr/lib/x86_64-linux-gnu/wine"
  # The emulated programs find their libraries through a cache of their own, never through the
  # machine's (which may name other 32-bit builds of the C library).
  printf 'include /etc/ld.so.conf.d/*.conf\n' > "$root/etc/ld.so.conf"
  ldconfig -r "$root"
}

echo "unpacking i386 Wine $wine_version into $dir" >&2
mkdir -p "$cache"
work=$(mktemp -d "$cache/wine-i386.XXXXXX")
trap 'rm -rf "$work"' EXIT
private_apt "$work/apt"
export APT_CONFIG="$work/apt/apt.conf"
apt-get update -qq
mkdir -p "$work/debs" "$work/root"
(cd "$work/debs" && apt-get download -qq "wine32=$wine_version" "libwine=$wine_version" \
  "wine32-preloader=$wine_version" "${libraries[@]}")
for deb in "$work"/debs/*.deb; do
  dpkg-deb -x "$deb" "$work/root"
  dpkg-deb -f "$deb" Package Version | paste -sd' ' >> "$work/root/packages"
done
for p in wine32 libwine wine32-preloader "${libraries[@]}"; do
  grep -q "^Package: $p " "$work/root/packages" || { echo "$p:i386 could not be fetched" >&2; exit 1; }
done
install_zlib "$work/root/usr/lib/i386-linux-gnu/wine/i386-windows"
lay_out_packages "$work/root"
lay_out_loaders "$work/root"

rm -rf "$dir"
mkdir -p "$dir"
mv "$work/root" "$dir/root"
touch "$dir/.complete"
echo "$dir/root/$emulated"
