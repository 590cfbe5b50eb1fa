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

# A display and /q: the run shows nothing and waits for nothing; the windows
# program is not even started. A fake display and a stand-in windows program
# that marks its start show it.
mkdir spy && cp "$H" spy/halvoren
printf '#!/bin/sh\ntouch "%s/spy/started"\nexit 9\n' "$WORK" > spy/halvoren-windows
chmod +x spy/halvoren-windows
spy() { env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:79 spy/halvoren "$@"; }
for q in "/q" "/Q" "-q" "/q+" "/q- /q"; do
  rm -f spy/started T.HEX
  spy $q T.ASM >out.txt 2>err.txt
  rc=$?
  [ "$rc" = 0 ] && [ -s T.HEX ] || fail "'$q' with a display exited $rc: $(cat err.txt)"
  [ ! -e spy/started ] || fail "'$q' with a display started the windows"
done
for q in "" "/q-" "/q /q-"; do
  rm -f spy/started
  spy $q T.ASM >/dev/null 2>&1
  rc=$?
  [ "$rc" = 9 ] && [ -e spy/started ] || fail "'$q' with a display: the windows were not started (exit $rc)"
done

# Under a real display with /q, for each output the run refuses: it ends at
# once (no box waits for OK), and its reason is on standard error and in the
# error file, unless that is the refused output.
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run missing: display checks skipped"
  [ "$FAILS" = 0 ] && echo "all start checks passed"
  exit $((FAILS > 0))
fi
cat > display_rows.sh <<'ROWS'
H="$1"
fail() { echo "FAIL: $*"; }
# quiet <folder> <options...>: runs there (a box would wait past the
# timeout) and sets rc.
quiet() {
  local dir="$1"
  shift
  (cd "$dir" && timeout 10 "$H" "$@" >out.txt 2>err.txt)
  rc=$?
}
mkdir ok && printf ' processor 16F84A\r\n nop\r\n end\r\n' > ok/T.ASM
quiet ok /q T.ASM
[ "$rc" = 0 ] && [ -s ok/T.HEX ] || fail "quiet run with display exited $rc: $(cat ok/err.txt)"
[ ! -s ok/out.txt ] && [ ! -s ok/err.txt ] || fail "quiet success printed: $(cat ok/out.txt ok/err.txt)"
# <name> <how it is taken: include or folder> <reason> [options]
for row in "F.HEX include read" "F.COD include read" "F.ERR include read" "F.LST folder regular" \
           "F.XRF include read /x"; do
  set -- $row
  name="$1" how="$2" why="$3"
  shift 3
  mkdir "r-$name"
  if [ "$how" = include ]; then
    printf ' processor 16F84A\r\n include "%s"\r\n end\r\n' "$name" > "r-$name/F.ASM"
    printf ' nop\r\n' > "r-$name/$name"
  else
    printf ' processor 16F84A\r\n nop\r\n end\r\n' > "r-$name/F.ASM"
    mkdir "r-$name/$name"
  fi
  case "$why" in
    read) reason="Output file \"$name\" not written: it is a file the source read." ;;
    *) reason="Output file \"$name\" not written: it is not a regular file." ;;
  esac
  quiet "r-$name" /q "$@" F.ASM
  [ "$rc" = 1 ] || fail "$name: exit $rc (124: it waited)"
  [ "$(cat "r-$name/err.txt")" = "$reason"$'\n'"Errors Found." ] || fail "$name: printed: $(cat "r-$name/err.txt")"
  [ ! -s "r-$name/out.txt" ] || fail "$name: standard output: $(cat "r-$name/out.txt")"
  if [ "$name" != F.ERR ]; then
    grep -qF "Cannot open file ($reason)" "r-$name/F.ERR" || fail "$name: error file: $(cat "r-$name/F.ERR")"
  fi
done

# With its windows the program runs threads of the toolkit: whichever thread
# an ending signal finds, the program's handler notes it and its own thread
# takes it, and SIGTERM still ends the program with its temporaries removed.
set -m  # the background run keeps the default SIGINT
mkdir win && printf ' processor 16F84A\r\n nop\r\n end\r\n' > win/T.ASM
(cd win && exec "$H" T.ASM >/dev/null 2>&1) &  # not quiet: the result waits for OK
pid=$!
for i in $(seq 200); do
  [ -e win/T.HEX ] && [ "$(ls /proc/$pid/task | wc -l)" -gt 2 ] && break
  sleep 0.05
done
[ -e win/T.HEX ] || fail "the run with windows did not finish"
ending=$(( (1 << (1 - 1)) | (1 << (2 - 1)) | (1 << (15 - 1)) ))  # SIGHUP, SIGINT, SIGTERM
caught=$(awk '/^SigCgt/ {print $2}' "/proc/$pid/status")
(( (0x$caught & ending) == ending )) || fail "the ending signals are not all handled (caught: $caught)"
takers=0
for task in /proc/$pid/task/*; do
  [ "$(cat "$task/comm")" = ending-signals ] && takers=$((takers + 1))
done
[ "$takers" = 1 ] || fail "$takers threads take the ending signals"
kill -TERM "$pid"
wait "$pid"
rc=$?
[ "$rc" = 143 ] || fail "SIGTERM ended the run with windows with $rc"
[ -z "$(ls -A win | grep '^\.')" ] || fail "left behind: $(ls -A win)"
set +m
ROWS
display() { env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY xvfb-run -a "$@"; }
display bash display_rows.sh "$H" > rows.txt 2>&1
FAILS=$((FAILS + $(grep -c '^FAIL' rows.txt)))
grep '^FAIL' rows.txt
display timeout 20 "$H" BAD.ASM /q >/dev/null 2>&1
rc=$?
[ "$rc" = 1 ] || fail "quiet failing run with display exited $rc"
[ ! -e "$HALVOREN_HOME/TOVIN.INI" ] && [ ! -e "$XDG_CONFIG_HOME/halvoren/TOVIN.INI" ] ||
  fail "a command-line run wrote the settings file"

[ "$FAILS" = 0 ] && echo "all start checks passed"
exit $((FAILS > 0))
