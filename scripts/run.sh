#!/usr/bin/env bash
# Installs what is missing, builds, creates the sample database on first use
# and starts the program; arguments go to the program ("/debug", "/DSN NAME",
# "/LOCK" ...).
# Usage: scripts/run.sh [program arguments...]
# The build folder is build/ unless WEXO_BUILD names another.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${WEXO_BUILD:-$root/build}")

"$root/scripts/setup.sh" "$build"

# The program starts in the checkout's folder, wherever this script was
# started: the file names the README gives (samples/import/3131420.txt) are
# found there, and Browse opens there.
cd "$root"

# The data source the program connects to: the default connection string's
# "Data Source=WEXOSUITE", or the name that follows "/DSN" on the command line.
dsn=WEXOSUITE
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  [ "${args[i]}" = /DSN ] && dsn=${args[i + 1]}
done

# The embedded database is created with the sample reference rows the first
# time; an ODBC data source is its administrator's to make.
"$build/bin/wexo-createdb" --if-missing "$dsn"

exec "$build/bin/wexomain" "$@"
