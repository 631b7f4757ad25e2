#!/usr/bin/env bash
# A checkout that is moved, or copied with its build folder, still sets up
# and builds with the scripts' own set-up: a small project stands in for the
# repository, with the real set-up script and package list.
# Usage: moved-checkout.sh <scripts-folder>
set -euo pipefail
scripts=$(realpath "$1")
scratch=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/wexo-moved.XXXXXX")")
trap 'rm -rf "$scratch"' EXIT

first=$scratch/first
mkdir -p "$first/scripts"
cp "$scripts/setup.sh" "$scripts/packages.txt" "$scripts/packages-test.txt" "$first/scripts/"
cat >"$first/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Moved NONE)
option(WEXO_WERROR "" OFF)
add_custom_target(stamp ALL COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/built)
CMAKE

check() {
  local checkout=$1 what=$2
  rm -f "$checkout/build/built"
  if ! "$checkout/scripts/setup.sh" >"$scratch/$what.log" 2>&1; then
    echo "FAILED: set-up of the $what checkout"
    cat "$scratch/$what.log"
    exit 1
  fi
  [ -f "$checkout/build/built" ] || { echo "FAILED: the $what checkout was not built"; exit 1; }
  grep -q "^CMAKE_HOME_DIRECTORY:INTERNAL=$checkout\$" "$checkout/build/CMakeCache.txt" ||
    { echo "FAILED: the $what checkout's cache names another folder"; exit 1; }
}

check "$first" first
mv "$first" "$scratch/moved"
check "$scratch/moved" moved
cp -a "$scratch/moved" "$scratch/copied"
check "$scratch/copied" copied
# The original of a copy keeps building where it is.
check "$scratch/moved" original
echo "A moved and a copied checkout set up and build"
