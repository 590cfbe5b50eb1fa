#!/bin/bash
# How the program starts with and without a display and arguments.
# Usage: start_test.sh <path of the program with windows>
set -u
H="$1"
WORK=$(mktemp -d /tmp/hstart_XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export HALVOREN_HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$HALVOREN_HOME"
FAILS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }

headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

printf ' processor 16F84A\r\n nop\r\n end\r\n' > T.ASM
printf ' processor 16F84A\r\n movlw 1,2\r\n end\r\n' > BAD.ASM

# The command-line program does not load the window toolkit.
if ldd "$H" | grep -qi 'libQt'; then fail "the command-line program links Qt"; fi

# No arguments, no display: the usage text and 1.
headless "$H" >out.txt 2>err.txt
rc=$?
[ "$rc" = 1 ] || fail "no arguments without display exited $rc"
grep -q '^usage: halvoren' err.txt || fail "no usage text: $(cat err.txt)"
[ ! -s out.txt ] || fail "usage went to standard output"

# Arguments, no display: nothing printed on success; a failure says so.
headless "$H" /q T.ASM >out.txt 2>err.txt
rc=$?
[ "$rc" = 0 ] || fail "headless run exited $rc: $(cat err.txt)"
[ ! -s out.txt ] && [ ! -s err.txt ] || fail "headless success printed: $(cat out.txt err.txt)"
[ -s T.HEX ] || fail "headless run wrote no hex file"
headless "$H" BAD.ASM >out.txt 2>err.txt
rc=$?
[ "$rc" = 1 ] || fail "headless failing run exited $rc"
grep -q 'Errors Found.' err.txt || fail "headless failure not told: $(cat err.txt)"

# The offscreen platform counts as no display: nothing waits for a click.
offscreen() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$@"; }
offscreen timeout 20 "$H" /z T.ASM >/dev/null 2>&1
rc=$?
[ "$rc" = 1 ] || fail "offscreen run with a bad option exited $rc (a window waited?)"

# A display but no windows program beside it: a start without arguments says
# so; a command line runs without windows.
mkdir alone && cp "$H" alone/halvoren
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:79 alone/halvoren >out.txt 2>err.txt
rc=$?
[ "$rc" = 1 ] || fail "no windows program, no arguments exited $rc"
grep -q 'the windows cannot be started' err.txt || fail "missing windows program not told: $(cat err.txt)"
rm -f T.HEX
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:79 alone/halvoren /q T.ASM >out.txt 2>err.txt
rc=$?
[ "$rc" = 0 ] && [ -s T.HEX ] || fail "no windows program, command line exited $rc: $(cat err.txt)"

# Arguments with a display and /q: the window ends itself half a second later.
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run missing: display checks skipped"
  [ "$FAILS" = 0 ] && echo "all start checks passed"
  exit $((FAILS > 0))
fi
display() { env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY xvfb-run -a "$@"; }
rm -f T.HEX
start=$(date +%s%N)
display timeout 20 "$H" /q T.ASM >out.txt 2>err.txt
rc=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$rc" = 0 ] || fail "quiet run with display exited $rc: $(cat err.txt)"
[ "$elapsed" -ge 500 ] || fail "quiet run ended after ${elapsed} ms"
[ -s T.HEX ] || fail "quiet run with display wrote no hex file"
display timeout 20 "$H" /q BAD.ASM >/dev/null 2>&1
rc=$?
[ "$rc" = 1 ] || fail "quiet failing run with display exited $rc"
[ ! -e "$HALVOREN_HOME/TOVIN.INI" ] && [ ! -e "$XDG_CONFIG_HOME/halvoren/TOVIN.INI" ] ||
  fail "a command-line run wrote the settings file"

[ "$FAILS" = 0 ] && echo "all start checks passed"
exit $((FAILS > 0))
