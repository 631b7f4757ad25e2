#!/usr/bin/env bash
# The start command run by an account that may not write the checkout (one
# that another account built): it starts the built program without building
# when that is up to date, and otherwise says that the owner must build it
# and starts nothing. A data source named on the command line gets no
# database made by the command; the default one does at the first start. A
# small project stands in for the repository, with the real start and set-up
# scripts and package list; its program and database command are one script
# that notes how it was started.
# Usage: other-account.sh <scripts-folder>
set -euo pipefail
scripts=$(realpath "$1")
scratch=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/wexo-other.XXXXXX")")
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"

checkout=$scratch/checkout
# The notes go where the other account may write.
notes=$scratch/notes
mkdir -m 777 "$notes"
. "$scripts/tests/stand-in.sh"
stand_in_checkout "$scripts" "$checkout" "echo \"\$(basename \"\$0\"): \$*\" >>\"$notes/started\""
build=$checkout/build

fail() {
  echo "FAILED: $1"
  cat "$scratch/start.log" 2>/dev/null || true
  exit 1
}

# The owner builds and starts it once.
"$checkout/scripts/run.sh" >"$scratch/start.log" 2>&1 || fail "the owner's start"
grep -qx "wexo-createdb: --if-missing WEXOSUITE" "$notes/started" ||
  fail "the default data source's database was not made at the first start"
"$checkout/scripts/run.sh" /DSN wexo_shared /LOCK >"$scratch/start.log" 2>&1 ||
  fail "the owner's start with a data source"
grep -qx "wexo-createdb: --if-missing wexo_shared" "$notes/started" &&
  fail "a database was made for the data source named on the command line"
grep -qx "wexomain: /DSN wexo_shared /LOCK" "$notes/started" ||
  fail "the program was not started with the data source"

# Another account: a user of its own when run as root, else the checkout
# made read-only.
if [ "$(id -u)" = 0 ]; then
  other() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }
else
  chmod -R a-w "$checkout"
  other() { "$@"; }
fi
: >"$notes/started"
chmod 666 "$notes/started"
other "$checkout/scripts/run.sh" /debug >"$scratch/start.log" 2>&1 ||
  fail "the other account's start of an up-to-date program"
grep -qx "wexomain: /debug" "$notes/started" ||
  fail "the other account's start did not start the program"
grep -q "Permission denied\|rebuilding" "$scratch/start.log" &&
  fail "the other account's start tried to build"

# A source the glob finds anew: the build is not up to date either.
chmod -R u+w "$checkout"
touch "$checkout/program-new.sh"
[ "$(id -u)" = 0 ] || chmod -R a-w "$checkout"
: >"$notes/started"
other "$checkout/scripts/run.sh" /debug >"$scratch/start.log" 2>&1 &&
  fail "the other account's start of a program whose sources were added succeeded"
[ -s "$notes/started" ] && fail "a program with an added source was started"
# The owner may write the checkout again (without root, it stood in for the
# other account by being read-only).
chmod -R u+w "$checkout"
"$checkout/scripts/run.sh" >"$scratch/start.log" 2>&1 || fail "the owner's build of an added source"

chmod -R u+w "$checkout"
echo "# changed" >>"$checkout/program.sh"
[ "$(id -u)" = 0 ] || chmod -R a-w "$checkout"
: >"$notes/started"
other "$checkout/scripts/run.sh" /debug >"$scratch/start.log" 2>&1 &&
  fail "the other account's start of a program that is not up to date succeeded"
grep -q "its owner ($(stat -c %U "$build")) builds it" "$scratch/start.log" ||
  fail "the other account was not told that the owner must build it"
[ -s "$notes/started" ] && fail "a program that is not up to date was started"
echo "Another account starts an up-to-date build without building, and is told when it is not"
