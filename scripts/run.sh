#!/usr/bin/env bash
# Installs what is missing, builds, creates the sample database on first use
# and starts the program; arguments go to the program ("/debug", "/DSN NAME",
# "/LOCK" ...).
# Usage: scripts/run.sh [program arguments...]
# The build folder is build/ unless WEXO_BUILD names another.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WEXO_BUILD:-$root/build}

"$root/scripts/setup.sh" "$build"

# The data source the program connects to: the default connection string's
# "Data Source=WEXOSUITE", or the name that follows "/DSN" on the command line.
dsn=WEXOSUITE
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  [ "${args[i]}" = /DSN ] && dsn=${args[i + 1]}
done

# A name unixODBC knows is an ODBC data source, made by its administrator;
# any other name is the embedded database in the user's data folder, which
# is created with the sample reference rows the first time.
if ! odbcinst -q -s -n "$dsn" >/dev/null 2>&1; then
  data_home=${XDG_DATA_HOME:-$HOME/.local/share}
  if [ ! -f "$data_home/wexo/$dsn.sqlite" ]; then
    "$build/bin/wexo-createdb" "$dsn"
  fi
fi

exec "$build/bin/wexomain" "$@"
