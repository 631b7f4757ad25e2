#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds:
# every target (the program, its tools, the tests and benches), or only the
# targets named after the build folder.
# Usage: scripts/setup.sh [build-dir [target...]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
targets=("${@:2}")
me=$(basename "$0")

# The packages of a list that are not installed, asked of dpkg in one call
# (it names only those it has, and fails when one is unknown to it).
missing_of() {
  local pkg wanted=() installed=()
  while read -r pkg; do
    [[ -z $pkg || $pkg == \#* ]] || wanted+=("$pkg")
  done <"$root/scripts/$1"
  ((${#wanted[@]})) || return 0
  mapfile -t installed < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null |
    sed -n 's/ install ok installed$//p')
  for pkg in "${wanted[@]}"; do
    [[ " ${installed[*]} " == *" $pkg "* ]] || echo "$pkg"
  done
}

# The program's packages always; those of the tests and benches when every
# target is built. Named targets alone (the start's) configure the tests only
# where their packages are there already, so a start never needs them and a
# later build of every target adds the tests without building the program
# again.
mapfile -t missing < <(missing_of packages.txt)
mapfile -t missing_tests < <(missing_of packages-test.txt)
tests=ON
if ((${#targets[@]})) && ((${#missing_tests[@]})); then
  tests=OFF
else
  missing+=("${missing_tests[@]}")
fi

# Installing never removes a package this machine has (a package installed in
# another form that conflicts with one wanted here): apt-get is told not to,
# and what it would remove is named first. Without the rights to install (not
# root, and no sudo that works), the packages and the command are named and
# the script ends.
install_missing() {
  local sudo=() removed
  # The reason, then the packages and the command that installs them.
  tell() {
    {
      echo "$me: $1"
      echo "An administrator installs them with, as root:"
      echo "  apt-get update && apt-get install --no-install-recommends --no-remove ${missing[*]}"
      echo "and then this command is run again."
    } >&2
    exit 1
  }
  echo "$me: missing packages: ${missing[*]}"
  if [ "$(id -u)" != 0 ]; then
    command -v sudo >/dev/null 2>&1 || tell "this account may not install packages and has no sudo."
    if ! sudo -n true 2>/dev/null && ! { [ -t 0 ] && sudo -v; }; then
      tell "sudo does not let this account install packages."
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq || tell "the package lists could not be updated."
  removed=$(apt-get -s install --no-install-recommends "${missing[@]}" 2>/dev/null |
    sed -n 's/^Remv \([^ ]*\).*/\1/p' | tr '\n' ' ')
  removed=${removed% }
  [ -z "$removed" ] || tell "installing them would remove $removed, which this machine keeps: \
nothing was installed. Install the missing packages in a form that keeps it; apt-get's \
--no-remove refuses to remove anything."
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    --no-remove "${missing[@]}" || tell "the packages could not be installed."
}
((${#missing[@]} == 0)) || install_missing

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
   [ "$(cached CMAKE_BUILD_TYPE)" != RelWithDebInfo ] || [ "$(cached WEXO_WERROR)" != $werror ] ||
   [ "$(cached WEXO_TESTS)" != $tests ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWEXO_WERROR=$werror \
    -DWEXO_TESTS=$tests
fi
# Ninja's progress: steps done of all, and how far that is.
export NINJA_STATUS=${NINJA_STATUS:-"[%f/%t %p] "}
if ((${#targets[@]})); then
  cmake --build "$build" --target "${targets[@]}"
else
  cmake --build "$build"
fi
