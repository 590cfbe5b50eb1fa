#!/usr/bin/env bash
# Runs one test process (the rest of the command line) with a home, a
# configuration folder and a runtime folder of its own, empty at the start and
# removed at the end: no test reads or writes the user's files, and two test
# runs side by side share none. Window tests draw offscreen unless the caller
# chose a platform; with VELDRANO_TEST_XVFB=1 the test gets an X server of its
# own (tests sharing one would take the keyboard focus from each other).
set -u
scratch="$(mktemp -d "${TMPDIR:-/tmp}/veldrano-test.XXXXXX")" || exit 1
xserver=""
cleanup() {
  if [ -n "$xserver" ]; then kill "$xserver" 2>/dev/null; wait "$xserver" 2>/dev/null; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
export SOURCE_DATE_EPOCH=1700000000
unset VELDRANO_HOME HALVOREN_HOME
if [ "${VELDRANO_TEST_XVFB:-}" = 1 ]; then
  # Xvfb picks a free display and writes its number when it is ready.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
  xserver=$!
  deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ] && [ ! -s "$scratch/display" ]; do sleep 0.05; done
  [ -s "$scratch/display" ] || { echo "isolated_run: Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$scratch/display")" QT_QPA_PLATFORM=xcb
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
"$@"
