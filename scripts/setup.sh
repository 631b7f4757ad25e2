#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds:
# every target (the program, its tools, the tests and benches), or only the
# targets named after the build folder.
# Usage: scripts/setup.sh [build-dir [target...]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
targets=("${@:2}")

mapfile -t wanted < <(grep -v -e '^#' -e '^$' "$root/scripts/packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A build folder made for a checkout at another path (the checkout was moved
# or copied with its build folder) names that path in its cache, and CMake
# refuses to configure it here. Such a cache is dropped and the folder is
# configured afresh for this checkout.
if [ -f "$build/CMakeCache.txt" ]; then
  cached_source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
  cached_build=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$build/CMakeCache.txt")
  if [ "$(realpath -m "$cached_source")" != "$(realpath -m "$root")" ] ||
     [ "$(realpath -m "$cached_build")" != "$build" ]; then
    echo "Configuring $build afresh: it was made for $cached_source"
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  fi
fi

# A build folder configured with these settings is configured no more: its
# build runs CMake again by itself when a CMakeLists.txt has changed, so a
# second start configures and builds nothing. The start and the tests share
# one configuration (the tests included), so that either may come first in a
# build folder and neither builds again what the other built.
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" 2>/dev/null; }
if [ ! -f "$build/build.ninja" ] || [ "$(cached CMAKE_GENERATOR)" != Ninja ] ||
   [ "$(cached CMAKE_BUILD_TYPE)" != RelWithDebInfo ] || [ "$(cached WEXO_WERROR)" != $werror ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWEXO_WERROR=$werror
fi
# Ninja's progress: steps done of all, and how far that is.
export NINJA_STATUS=${NINJA_STATUS:-"[%f/%t %p] "}
if ((${#targets[@]})); then
  cmake --build "$build" --target "${targets[@]}"
else
  cmake --build "$build"
fi
