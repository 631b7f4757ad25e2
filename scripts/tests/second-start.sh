#!/usr/bin/env bash
# The start command, run from any folder, starts the program in the checkout's
# folder; a second start configures and builds nothing, while a changed
# source or CMakeLists.txt is built or configured again. A small project stands
# in for the repository, with the real start and set-up scripts and package
# list; its program and database command are one script that notes where and
# how it was started.
# Usage: second-start.sh <scripts-folder>
set -euo pipefail
scripts=$(realpath "$1")
scratch=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/wexo-start.XXXXXX")")
trap 'rm -rf "$scratch"' EXIT

checkout=$scratch/checkout
mkdir -p "$scratch/elsewhere"
. "$scripts/tests/stand-in.sh"
stand_in_checkout "$scripts" "$checkout" \
  'echo "$(basename "$0") in $(pwd): $*" >>"$(dirname "$0")/../started"'

build=$checkout/build
fail() {
  echo "FAILED: $1"
  cat "$scratch/start.log"
  exit 1
}
start() {
  (cd "$scratch/elsewhere" && "$checkout/scripts/run.sh" /debug) >"$scratch/start.log" 2>&1 ||
    fail "the start from another folder"
}
# count <file> <lines wanted> <what>
count() {
  local lines
  lines=$(wc -l <"$build/$1")
  [ "$lines" = "$2" ] || fail "$3: $1 holds $lines lines, not $2"
}

start
count configured 1 "first start"
count built 1 "first start"
grep -qx "wexo-createdb in $checkout: --if-missing WEXOSUITE" "$build/started" ||
  fail "the database command was not started in the checkout's folder"
grep -qx "wexomain in $checkout: /debug" "$build/started" ||
  fail "the program was not started in the checkout's folder"

start
count configured 1 "second start"
count built 1 "second start"
count started 4 "second start"

echo "# changed" >>"$checkout/program.sh"
start
count configured 1 "start after a changed source"
count built 2 "start after a changed source"

echo "# changed" >>"$checkout/CMakeLists.txt"
start
count configured 2 "start after a changed CMakeLists.txt"
echo "A start from another folder runs in the checkout; a second one configures and builds nothing"
