#!/usr/bin/env bash
# Installs what is missing, builds, starts a scratch PostgreSQL server with an
# ODBC data source for the database tests, and runs every test.
# Usage: scripts/test.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")

"$root/scripts/setup.sh" "$build"

if [ -x "$root/scripts/postgres.sh" ]; then
  # Exports ODBCINI, ODBCSYSINI and WEXO_TEST_PG_DSN for the tests; stops the
  # server when this script ends.
  source "$root/scripts/postgres.sh" "$build/postgres"
fi

cd "$build"
ctest --output-on-failure -j "$(nproc)"
