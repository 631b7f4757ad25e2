#!/usr/bin/env bash
# What the set-up installs, and what it leaves alone. On a desktop with the
# full spreadsheet program installed, the start and the tests' set-up install
# nothing and build. The start installs only the program's packages, the
# tests' set-up those of the tests too; apt-get is never allowed to remove a
# package, and one it would remove is named and nothing is installed. An
# account without the rights to install (no sudo, or a sudo that refuses it)
# is told the packages and the command, and nothing is built. A small project
# stands in for the repository, with the real scripts and package lists;
# dpkg-query, apt-get, id and sudo are stand-ins that read and write a list
# of installed packages and note how they were called.
# Usage: packages.sh <scripts-folder>
set -euo pipefail
scripts=$(realpath "$1")
scratch=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/wexo-packages.XXXXXX")")
trap 'rm -rf "$scratch"' EXIT

checkout=$scratch/checkout
. "$scripts/tests/stand-in.sh"
stand_in_checkout "$scripts" "$checkout" 'echo "$(basename "$0"): $*" >>"$(dirname "$0")/../started"'
build=$checkout/build
program=$(grep -v -e '^#' -e '^$' "$scripts/packages.txt")
tests=$(grep -v -e '^#' -e '^$' "$scripts/packages-test.txt")

# The commands of the machine but sudo, and the stand-ins before them: the
# names are picked in the shell and linked with one ln per folder, since a
# process or two per command (some 1,400 of them) took minutes of a loaded
# machine.
tools=$scratch/tools
fakes=$scratch/fakes
mkdir -p "$tools" "$fakes"
for dir in /usr/local/bin /usr/bin /bin; do
  links=()
  for tool in "$dir"/*; do
    name=${tool##*/}
    [ "$name" = sudo ] || [ -e "$tools/$name" ] || [ -L "$tools/$name" ] || links+=("$tool")
  done
  ((${#links[@]} == 0)) || ln -s -t "$tools" -- "${links[@]}"
done
export FAKE_STATE=$scratch/installed FAKE_CALLS=$scratch/calls FAKE_REMOVES FAKE_UID
# dpkg-query -W -f='${Package} ${Status}\n' PACKAGE...: a line for each
# installed package, a failure when one is not.
cat >"$fakes/dpkg-query" <<'FAKE'
#!/bin/bash
declare -A installed
while read -r pkg; do [ -z "$pkg" ] || installed[$pkg]=1; done <"$FAKE_STATE"
status=0
for pkg in "${@:3}"; do
  if [ -n "${installed[$pkg]:-}" ]; then
    echo "$pkg install ok installed"
  else
    echo "dpkg-query: no packages found matching $pkg" >&2
    status=1
  fi
done
exit $status
FAKE
cat >"$fakes/id" <<'FAKE'
#!/bin/bash
[ "$1" = -u ] && { echo "$FAKE_UID"; exit 0; }
exec /usr/bin/id "$@"
FAKE
cat >"$fakes/apt-get" <<'FAKE'
#!/bin/bash
echo "apt-get $*" >>"$FAKE_CALLS"
simulate=false packages=()
for arg in "$@"; do
  case $arg in
  -s) simulate=true ;;
  -*|install|update) ;;
  *) packages+=("$arg") ;;
  esac
done
if $simulate; then
  for pkg in $FAKE_REMOVES; do echo "Remv $pkg [1.0]"; done
  for pkg in "${packages[@]}"; do echo "Inst $pkg (1.0 Debian:12)"; done
else
  printf '%s\n' "${packages[@]}" >>"$FAKE_STATE"
fi
FAKE
# A sudo that lets this account do anything, and one that refuses it.
cat >"$scratch/sudo-works" <<'FAKE'
#!/bin/bash
echo "sudo $*" >>"$FAKE_CALLS"
[ "$1" = -n ] && shift
[ "$1" = -v ] || exec "$@"
FAKE
cat >"$scratch/sudo-refuses" <<'FAKE'
#!/bin/bash
echo "sudo $*" >>"$FAKE_CALLS"
echo "sudo: a password is required" >&2
exit 1
FAKE
chmod +x "$fakes"/* "$scratch"/sudo-*
export PATH=$fakes:$tools

fail() {
  echo "FAILED: $1"
  echo "--- output"; cat "$scratch/out" 2>/dev/null || true
  echo "--- calls"; cat "$FAKE_CALLS" 2>/dev/null || true
  exit 1
}
# machine <uid> <sudo: none|works|refuses> <removes> <installed packages...>
machine() {
  FAKE_UID=$1
  rm -f "$fakes/sudo" "$FAKE_CALLS"
  [ "$2" = none ] || cp "$scratch/sudo-$2" "$fakes/sudo"
  FAKE_REMOVES=$3
  printf '%s\n' "${@:4}" >"$FAKE_STATE"
  touch "$FAKE_CALLS"
  rm -rf "$build"
}
start() { "$checkout/scripts/run.sh" </dev/null >"$scratch/out" 2>&1; }
everything() { "$checkout/scripts/setup.sh" "$build" </dev/null >"$scratch/out" 2>&1; }
installed_by_apt() { grep -v -e ' -s ' -e ' update' "$FAKE_CALLS" | grep 'apt-get install' || true; }

# Neither list names the spreadsheet program, in any form.
if grep -qi libreoffice "$scripts/packages.txt" "$scripts/packages-test.txt"; then
  fail "a package list names LibreOffice"
fi

# A desktop with everything, LibreOffice in its full form among it.
# shellcheck disable=SC2086
machine 1000 none "" $program $tests libreoffice-calc libreoffice-core
start || fail "the start on a desktop that has every package"
everything || fail "the tests' set-up on a desktop that has every package"
[ ! -s "$FAKE_CALLS" ] || fail "apt-get or sudo was called with every package there"
grep -qx "wexomain: " "$build/started" || fail "the program did not start"

# Without the rights to install: no sudo, or a sudo that refuses. The
# packages and the command are named; nothing is installed or built.
for sudo in none refuses; do
  # shellcheck disable=SC2046,SC2086
  machine 1000 $sudo "" $(grep -vx qt6-base-dev <<<"$program") $tests
  start && fail "the start went on without qt6-base-dev (sudo: $sudo)"
  grep -q "missing packages: qt6-base-dev\$" "$scratch/out" ||
    fail "the missing package was not named (sudo: $sudo)"
  grep -q "apt-get install --no-install-recommends --no-remove qt6-base-dev\$" "$scratch/out" ||
    fail "the command that installs it was not named (sudo: $sudo)"
  grep -q "apt-get" "$FAKE_CALLS" && fail "apt-get ran without the rights (sudo: $sudo)"
  [ ! -e "$build/configured" ] || fail "the build was configured without the package (sudo: $sudo)"
done

# Root with the program's packages, not the tests': the start installs
# nothing and configures without the tests; the tests' set-up installs
# exactly the tests' packages, never allowing a removal, and configures
# them.
# shellcheck disable=SC2086
machine 0 none "" $program
start || fail "the start without the tests' packages"
[ ! -s "$FAKE_CALLS" ] || fail "the start installed packages it does not need"
grep -qx "WEXO_TESTS:UNINITIALIZED=OFF" "$build/CMakeCache.txt" ||
  fail "the start configured the tests without their packages"
everything || fail "the tests' set-up as root"
[ "$(installed_by_apt)" = "apt-get install -y -qq --no-install-recommends --no-remove ${tests//$'\n'/ }" ] ||
  fail "the tests' set-up did not install exactly the tests' packages, removals refused"
grep -qx "WEXO_TESTS:UNINITIALIZED=ON" "$build/CMakeCache.txt" ||
  fail "the tests' set-up did not configure the tests"

# A non-root account whose sudo lets it install: through sudo.
# shellcheck disable=SC2046,SC2086
machine 1000 works "" $(grep -vx cmake <<<"$program") $tests
start || fail "the start with a sudo that works"
grep -qx "sudo apt-get install -y -qq --no-install-recommends --no-remove cmake" "$FAKE_CALLS" ||
  fail "the missing package was not installed through sudo"

# A package that would remove one of this machine's (installed in another,
# conflicting form): named, and nothing installed or built.
# shellcheck disable=SC2046,SC2086
machine 0 none "libreoffice-calc libreoffice-core" $(grep -vx unixodbc-dev <<<"$program") $tests
start && fail "the start went on when an install would remove packages"
grep -q "would remove libreoffice-calc libreoffice-core, which this machine keeps" "$scratch/out" ||
  fail "the packages an install would remove were not named"
[ -z "$(installed_by_apt)" ] || fail "packages were installed although one would be removed"
[ ! -e "$build/configured" ] || fail "the build was configured although nothing was installed"
echo "PASSED"
