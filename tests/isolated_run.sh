#!/usr/bin/env bash
# Runs one test process (the rest of the command line) with a home, a
# configuration folder and a runtime folder of its own, empty at the start and
# removed at the end: no test reads or writes the user's files, and two test
# runs side by side share none. Window tests draw offscreen unless the caller
# chose a platform (QT_QPA_PLATFORM=xcb under Xvfb).
set -u
scratch="$(mktemp -d "${TMPDIR:-/tmp}/veldrano-test.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export SOURCE_DATE_EPOCH=1700000000
unset VELDRANO_HOME HALVOREN_HOME
"$@"
