#!/usr/bin/env bash
# Runs every benchmark once, each at a size whose writes make transactions
# and savepoints of many megabytes, so that a change that breaks work at real
# sizes fails even where the tests' small data pass. A bench's exit status
# counts; its figures are printed, not judged. One that waits for an answer
# or hangs is stopped after ten minutes and counts as failed. Every bench
# runs; the script fails when any of them did.
# The benches that take an engine run on a scratch PostgreSQL server too,
# beside the embedded database, when the server starts.
# Usage: scripts/benches.sh [build-dir]   (a build made by scripts/setup.sh)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
bin=$build/bin
export QT_QPA_PLATFORM=offscreen
# Exports WEXO_TEST_PG_DSN and its login; stops the server when this script
# ends. Without a server the PostgreSQL runs are left out.
if [ -x "$root/scripts/postgres.sh" ]; then
  source "$root/scripts/postgres.sh" "$build/postgres-benches"
fi
postgres() { [ -n "${WEXO_TEST_PG_DSN:-}" ]; }

failed=()
run() {
  echo "=== $*"
  local start=$SECONDS
  if timeout --kill-after=10 600 "$bin/$1" "${@:2}"; then
    echo "=== $1: done in $((SECONDS - start)) s"
  else
    echo "=== $1: FAILED (exit status $?)"
    failed+=("$1")
  fi
}

# One data set over 1,000 resources: its recalculation, and the second import
# over it, each change pages all over the ledger in one unit of work; then
# the same file on PostgreSQL.
if postgres; then
  run bench_import 100000 1 postgres
else
  run bench_import 100000 1
fi
# Pair rows replaced in one transaction, at a quarter, half and all of them;
# then all of them on PostgreSQL.
if postgres; then
  run bench_validation_update 60000 postgres
else
  run bench_validation_update 60000
fi
# Ledger rows written through the batches in one transaction each.
run bench_writers 200000
run bench_recordset_insert 200000
run bench_single_put 5000 200000
run bench_recalculation 4
run bench_review 200000
# A review with an exception a line, on each engine.
run bench_review_exceptions 100000 sqlite
postgres && run bench_review_exceptions 100000 postgres
# The same with a result logged a line, each under a key of its own.
run bench_review_exceptions 100000 sqlite lines
postgres && run bench_review_exceptions 100000 postgres lines
# Every phase after that log, each opening the results' batch again.
run bench_review_exceptions 100000 sqlite lines all
postgres && run bench_review_exceptions 100000 postgres lines all
run bench_export 200000 20
# On PostgreSQL: data sets the export reads whole, then data sets too large
# for that, which come a page at a time.
postgres && run bench_export 100000 20 postgres
postgres && run bench_export 300000 10 postgres
run bench_sheet_load
run bench_template_scan

if ((${#failed[@]})); then
  echo "benches that failed: ${failed[*]}"
  exit 1
fi
echo "every bench ran"
