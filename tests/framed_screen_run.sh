#!/usr/bin/env bash
# Runs a window test (the rest of the command line) on an X server of its own
# of the size given first ("1600x1000"), with a window manager, so that the
# test's windows get a title bar and borders as on a desktop. Exits 77 (the
# test is skipped) when Xvfb or openbox is not installed.
set -u
size="$1"
shift
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "framed_screen_run: $tool is not installed" >&2; exit 77; }
done
scratch="$(mktemp -d "${TMPDIR:-/tmp}/framed-screen.XXXXXX")" || exit 1
xserver=""
manager=""
cleanup() {
  for pid in $manager $xserver; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT
# The manager names its check window on the root before it has read its
# settings; a window mapped before it has may never be framed. A probe
# window framed shows it ready; a probe left unframed gives way to a new one.
probe_framed() {
  command -v xmessage >/dev/null || return 0
  local deadline=$((SECONDS + 60)) probe tries
  while [ "$SECONDS" -lt "$deadline" ]; do
    xmessage -name framed-probe -geometry +0+0 probe >/dev/null 2>&1 &
    probe=$!
    for tries in $(seq 20); do
      if xprop -name framed-probe _NET_FRAME_EXTENTS 2>/dev/null | grep -q "="; then
        kill "$probe" 2>/dev/null
        wait "$probe" 2>/dev/null
        return 0
      fi
      sleep 0.1
    done
    kill "$probe" 2>/dev/null
    wait "$probe" 2>/dev/null
    kill -0 "$manager" 2>/dev/null || return 1
  done
  return 1
}
# Xvfb picks a free display and writes its number when it is ready; a busy
# machine may take a while. A server that two starts raced for may go away
# before the manager connects: then both start again, up to three times.
start_screen() {
  : >"$scratch/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
  xserver=$!
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ] && [ ! -s "$scratch/display" ]; do sleep 0.05; done
  [ -s "$scratch/display" ] || { echo "framed_screen_run: Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; return 1; }
  sleep 0.2
  export DISPLAY=":$(head -n1 "$scratch/display")" QT_QPA_PLATFORM=xcb
  openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
  manager=$!
  deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
      probe_framed && return 0
      break
    fi
    kill -0 "$manager" 2>/dev/null || break
    sleep 0.1
  done
  echo "framed_screen_run: openbox did not start" >&2
  cat "$scratch/openbox.log" "$scratch/xvfb.log" >&2
  return 1
}
ready=""
for attempt in 1 2 3; do
  if start_screen; then ready=1; break; fi
  for pid in $manager $xserver; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  manager=""
  xserver=""
done
[ -n "$ready" ] || exit 1
"$@"
status=$?
# A failed test shows what the manager said.
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ] && [ -s "$scratch/openbox.log" ]; then
  echo "framed_screen_run: openbox said:" >&2
  cat "$scratch/openbox.log" >&2
fi
exit "$status"
