#!/usr/bin/env bash
# Runs one test program in a world of its own: private settings, data and
# runtime folders that vanish afterwards, and no display. Tests run in
# parallel, so nothing they write may meet another test's files.
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wexo-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export XDG_CONFIG_HOME=$scratch/config
export XDG_DATA_HOME=$scratch/data
export XDG_RUNTIME_DIR=$scratch/runtime
export QT_QPA_PLATFORM=offscreen
"$@"
