#!/usr/bin/env bash
# Installs what is missing, builds the program and wexo-createdb (the tests
# are scripts/test.sh's to build), creates the sample database on first use
# and starts the program; arguments go to the program ("/debug", "/DSN NAME",
# "/LOCK" ...).
# Usage: scripts/run.sh [program arguments...]
# The build folder is build/ unless WEXO_BUILD names another.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${WEXO_BUILD:-$root/build}")
# What a start needs built: the program (with its libraries) and the command
# that makes its database.
program=(wexomain wexo-createdb)

# An account that may not write the build folder (a checkout another account
# owns) builds nothing: it starts the program as built when that is up to
# date, and otherwise says that the checkout's owner must build it.
#
# Whether the build is up to date is asked without writing: every ninja run
# first checks the sources CMake found by globs, which always counts as work
# to do in a dry run. That check is made here by reading (CMake's own script
# writes only on a mismatch), and ninja is asked about the rest with a copy of
# the build file in which the rebuild of the build file does not wait for it.
up_to_date() {
  [ -x "$build/bin/wexomain" ] || return 1
  local globs=$build/CMakeFiles/VerifyGlobs.cmake manifest answer
  if [ -f "$globs" ]; then
    answer=$(cmake -P "$globs" 2>&1 || true)
    [[ $answer == *"GLOB mismatch"* ]] && return 1
  fi
  manifest=$(mktemp "${TMPDIR:-/tmp}/wexo-build.XXXXXX.ninja")
  sed 's#^\(build build\.ninja: RERUN_CMAKE\) [^ ]*/cmake\.verify_globs#\1#' \
    "$build/build.ninja" >"$manifest"
  answer=$(ninja -C "$build" -f "$manifest" -n build.ninja "${program[@]}" 2>&1 || true)
  rm -f "$manifest"
  [[ $answer == *"no work to do"* ]]
}

writable=$build
[ -d "$build" ] || writable=$root
if [ -w "$writable" ]; then
  if [ ! -x "$build/bin/wexomain" ]; then
    echo "run.sh: building the program in $build before its first start: about 330" \
         "compile steps, counted as they go, 5 to 6 minutes with three or four cores free," \
         "about 10 on two. Later starts build only what changed."
  fi
  "$root/scripts/setup.sh" "$build" "${program[@]}"
elif ! up_to_date; then
  echo "run.sh: the program in $build is not built or not up to date, and this account may" \
       "not write there: its owner ($(stat -c %U "$writable")) builds it with scripts/run.sh" >&2
  exit 1
fi

# The program starts in the checkout's folder, wherever this script was
# started: the file names the README gives (samples/import/3131420.txt) are
# found there, and Browse opens there.
cd "$root"

# The data source the program connects to: the name that follows "/DSN" on
# the command line, else the one of the connection string in the settings
# ("Data Source=NAME", written by the preferences), else the default
# "WEXOSUITE".
settings_data_source() {
  local file=${XDG_CONFIG_HOME:-$HOME/.config}/WEXOSUITE/WEXOSUITE.ini value field key
  [ -r "$file" ] || return 0
  # The settings file keeps a value with ";" in double quotes, a quote and
  # a backslash escaped; section and key match without regard to case.
  value=$(awk '
    /^[ \t]*\[/ { section = tolower($0); gsub(/[ \t]/, "", section); next }
    section == "[database]" && tolower($0) ~ /^[ \t]*connectstring[ \t]*=/ {
      v = substr($0, index($0, "=") + 1)
      sub(/^[ \t]+/, "", v); sub(/[ \t]+$/, "", v)
      if (v ~ /^".*"$/) v = substr(v, 2, length(v) - 2)
      gsub(/\\"/, "\"", v); gsub(/\\\\/, "\\", v)
      print v; exit
    }' "$file")
  # The field that names the data source may stand anywhere among the
  # first three (a string without the persist flag has it second), as the
  # program reads it.
  local fields
  IFS=';' read -r -a fields <<<"$value"
  for field in "${fields[@]:0:3}"; do
    key=${field%%=*}
    key=$(printf '%s' "$key" | tr '[:upper:]' '[:lower:]' | sed 's/^[[:space:]]*//; s/[[:space:]]*$//')
    if [[ $field == *=* && ($key == "data source" || $key == dsn) ]]; then
      printf '%s' "${field#*=}" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//'
      return 0
    fi
  done
}

dsn=
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  [ "${args[i]}" = /DSN ] && [ -n "${args[i + 1]}" ] && dsn=${args[i + 1]}
done
[ -n "$dsn" ] || dsn=$(settings_data_source)
[ -n "$dsn" ] || dsn=WEXOSUITE

# The default data source's embedded database is created with the sample
# reference rows the first time, and only when this start uses it. Any
# other name is left to the program, which asks before it makes a database
# under a name that is no data source (a mistyped name, or an ODBC data
# source this account cannot see); an ODBC data source is its
# administrator's to make.
if [ "$dsn" = WEXOSUITE ]; then
  "$build/bin/wexo-createdb" --if-missing WEXOSUITE
fi

exec "$build/bin/wexomain" "$@"
