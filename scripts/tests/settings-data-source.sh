#!/usr/bin/env bash
# The start command makes the default data source's sample database only for
# a start that uses it: not when the settings name another data source (the
# preferences saved one), unless "/DSN WEXOSUITE" names it for this start. A
# small project stands in for the repository, with the real start and set-up
# scripts and package list; its program and database command are one script
# that notes how it was started.
# Usage: settings-data-source.sh <scripts-folder>
set -euo pipefail
scripts=$(realpath "$1")
scratch=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/wexo-dsn.XXXXXX")")
trap 'rm -rf "$scratch"' EXIT

checkout=$scratch/checkout
. "$scripts/tests/stand-in.sh"
stand_in_checkout "$scripts" "$checkout" "echo \"\$(basename \"\$0\"): \$*\" >>\"$scratch/started\""

export XDG_CONFIG_HOME=$scratch/config
settings=$XDG_CONFIG_HOME/WEXOSUITE/WEXOSUITE.ini
fail() {
  echo "FAILED: $1"
  cat "$scratch/start.log" "$scratch/started" 2>/dev/null || true
  exit 1
}
# start <what> <program arguments...>: runs the start command, keeping notes
# of this start only.
start() {
  local what=$1
  shift
  : >"$scratch/started"
  "$checkout/scripts/run.sh" "$@" >"$scratch/start.log" 2>&1 || fail "$what"
}
made() { grep -qx "wexo-createdb: --if-missing WEXOSUITE" "$scratch/started"; }

start "the first start"
made || fail "the first start made no sample database"

# The preferences saved another data source, as the settings file keeps it
# (its section and key read without regard to case).
mkdir -p "$(dirname "$settings")"
cat >"$settings" <<'INI'
[LEA]
LEA=12345

[database]
connectstring="Provider=MSDASQL.1;Persist Security Info=False;Data Source=wexo_shared;fo_ann;;WEXO."
INI
start "a start on the saved data source" /LOCK
made && fail "a start on the saved data source made the sample database"
grep -qx "wexomain: /LOCK" "$scratch/started" || fail "the program was not started"

start "a start that names the default data source" /DSN WEXOSUITE
made || fail "a start on the default data source named by /DSN made no sample database"

# The default data source saved, and a /DSN without a name: the saved one.
sed -i 's/wexo_shared/WEXOSUITE/' "$settings"
start "a start on the saved default data source" /DSN
made || fail "a start on the saved default data source made no sample database"
start "a start that names another data source" /DSN wexo_shared
made && fail "a start on another data source made the sample database"

# A five-field string without the persist flag names its data source second.
sed -i 's/^connectstring=.*/connectstring="Provider=MSDASQL.1;Data Source=wexo_shared;fo_ann;;WEXO."/' "$settings"
start "a start on a data source named in the second field" /LOCK
made && fail "a start on a data source named in the second field made the sample database"
echo "The start command makes the sample database only for a start that uses it"
