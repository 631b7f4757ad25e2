#!/usr/bin/env bash
# The start command, run from any folder, starts the program in the checkout's
# folder; it builds the program, not the tests, and says so before the first
# build; the tests' build then builds the tests alone, and a second start
# configures and builds nothing, while a changed source or CMakeLists.txt is
# built or configured again. A small project stands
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
[ ! -e "$build/built-tests" ] || fail "the first start built the tests"
grep -q "building the program in $build before its first start" "$scratch/start.log" ||
  fail "the first start did not say that it builds the program"
grep -q "^\[1/" "$scratch/start.log" || fail "the first start showed no progress of its build"

# The tests' set-up in the same build folder: the tests alone are built.
"$checkout/scripts/setup.sh" "$build" >"$scratch/start.log" 2>&1 || fail "the tests' set-up"
count configured 1 "the tests' set-up after a start"
count built 1 "the tests' set-up after a start"
count built-tests 1 "the tests' set-up after a start"
grep -qx "wexo-createdb in $checkout: --if-missing WEXOSUITE" "$build/started" ||
  fail "the database command was not started in the checkout's folder"
grep -qx "wexomain in $checkout: /debug" "$build/started" ||
  fail "the program was not started in the checkout's folder"

start
count configured 1 "second start"
count built 1 "second start"
count built-tests 1 "second start"
count started 4 "second start"
grep -q "before its first start" "$scratch/start.log" && fail "a second start said it was the first"

echo "# changed" >>"$checkout/program.sh"
start
count configured 1 "start after a changed source"
count built 2 "start after a changed source"

echo "# changed" >>"$checkout/CMakeLists.txt"
start
count configured 2 "start after a changed CMakeLists.txt"
echo "A start from another folder runs in the checkout; a second one configures and builds nothing"
