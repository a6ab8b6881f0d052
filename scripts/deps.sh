#!/usr/bin/env bash
# Cross-builds the source dependencies (jsoncpp, protobuf-lite, Google Benchmark,
# GoogleTest) for one Windows processor into a cache outside the tree, one prefix
# per package and version, and writes a CMake initial-cache file naming them.
#
#   scripts/deps.sh <x86_64|i686> <output .cmake file>
set -euo pipefail
shopt -s inherit_errexit

arch=$1
out=$2
triple=$arch-w64-mingw32
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${OV_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ovplugin-deps}
jobs=$(nproc)
mkdir -p "$cache/src"

ensure_deb_src() {
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "no deb-src entry for bookworm; run as root once" >&2
      exit 1
    fi
    cat > /etc/apt/sources.list.d/debian-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    apt-get update -qq
  fi
}

# Upstream version of a Debian source package (the part before the Debian revision).
source_version() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1 | sed 's/^[0-9]*://; s/-[^-]*$//'
}

# Unpacks a Debian source package once into the cache; prints its folder.
fetch_source() {
  local pkg=$1 version=$2 dir
  dir=$(ls -d "$cache/src/$pkg-$version/"*-"$version" 2>/dev/null | head -n 1 || true)
  if [ -z "$dir" ]; then
    ensure_deb_src
    mkdir -p "$cache/src/$pkg-$version"
    (cd "$cache/src/$pkg-$version" && apt-get source -qq "$pkg" >/dev/null 2>&1)
    dir=$(ls -d "$cache/src/$pkg-$version/"*-"$version" | head -n 1)
  fi
  echo "$dir"
}

cmake_cross() {
  local src=$1 build=$2 prefix=$3
  shift 3
  cmake -S "$src" -B "$build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_POLICY_DEFAULT_CMP0077=NEW "$@"
}

build_jsoncpp() {
  local prefix=$1 src build
  src=$(fetch_source libjsoncpp "$2")
  build=$(mktemp -d)
  cmake_cross "$src" "$build" "$prefix" -DJSONCPP_WITH_TESTS=OFF \
    -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
  rm -rf "$build"
}

# Only the lite runtime is built; its headers are the whole public tree, as upstream installs it.
build_protobuf() {
  local prefix=$1 src build
  src=$(fetch_source protobuf "$2")
  build=$(mktemp -d)
  cmake_cross "$src" "$build" "$prefix" -Dprotobuf_BUILD_TESTS=OFF \
    -Dprotobuf_BUILD_PROTOC_BINARIES=OFF -Dprotobuf_BUILD_LIBPROTOC=OFF \
    -Dprotobuf_WITH_ZLIB=OFF -Dprotobuf_BUILD_SHARED_LIBS=OFF
  cmake --build "$build" -j "$jobs" --target libprotobuf-lite
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$build/libprotobuf-lite.a" "$prefix/lib/"
  (cd "$src/src" && find google \( -name '*.h' -o -name '*.inc' \) -not -path '*/testing/*' |
     tar cf - -T - | tar xf - -C "$prefix/include")
  rm -rf "$build"
}

build_benchmark() {
  local prefix=$1 src build
  src=$(fetch_source benchmark "$2")
  build=$(mktemp -d)
  cmake_cross "$src" "$build" "$prefix" -DBENCHMARK_ENABLE_TESTING=OFF \
    -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
    -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_INSTALL_DOCS=OFF -DBUILD_SHARED_LIBS=OFF \
    -DGIT_VERSION="$2"
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
  rm -rf "$build"
}

build_googletest() {
  local prefix=$1 build
  build=$(mktemp -d)
  cmake_cross /usr/src/googletest "$build" "$prefix" -DBUILD_GMOCK=ON -Dgtest_force_shared_crt=ON
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
  rm -rf "$build"
}

# Builds a package when its version-keyed prefix is not complete yet; prints the prefix.
provide() {
  local name=$1 version=$2 prefix="$cache/$triple/$1-$2"
  if [ ! -f "$prefix/.complete" ]; then
    echo "building $name $version for $triple" >&2
    rm -rf "$prefix"
    local log="$cache/$triple-$name.log"
    if ! ("build_$name" "$prefix" "$version") >"$log" 2>&1; then
      tail -n 40 "$log" >&2
      echo "building $name failed; full log in $log" >&2
      exit 1
    fi
    touch "$prefix/.complete"
  fi
  echo "$prefix"
}

# Versions are looked up once and remembered, so a warm cache needs no apt.
versions_file="$cache/versions"
if [ ! -s "$versions_file" ]; then
  ensure_deb_src
  {
    echo "jsoncpp=$(source_version libjsoncpp)"
    echo "protobuf=$(source_version protobuf)"
    echo "benchmark=$(source_version benchmark)"
    echo "googletest=$(dpkg-query -W -f='${Version}' googletest | sed 's/-[^-]*$//')"
  } > "$versions_file.tmp"
  mv "$versions_file.tmp" "$versions_file"
fi
# shellcheck disable=SC1090
. "$versions_file"

protoc_version=$(protoc --version | awk '{print $2}')
if [ "$protoc_version" != "$protobuf" ]; then
  echo "protoc $protoc_version does not match the protobuf sources $protobuf" >&2
  exit 1
fi

prefixes=()
for pkg in jsoncpp protobuf benchmark googletest; do
  prefixes+=("$(provide "$pkg" "${!pkg}")")
done

mkdir -p "$(dirname "$out")"
{
  echo "set(OV_DEPS_PREFIXES \"$(IFS=';'; echo "${prefixes[*]}")\" CACHE STRING \"cross-built dependencies\")"
  echo "set(OV_PROTOBUF_VERSION \"$protobuf\" CACHE STRING \"protobuf runtime version\")"
} > "$out"
