#!/bin/bash
# Shell-level checks that a run never loses the user's files and leaves
# nothing behind: includes named like outputs, runs stopped by a signal, and
# runs under a file-size limit. Usage: safe_outputs_test.sh <path of halvoren>
set -u
H="$1"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The run's temporary folders go here, where they can be counted.
export TMPDIR="$WORK/tmp"
mkdir "$TMPDIR"
cd "$WORK" || exit 1
FAILS=0

fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }

# leftovers <folder>: the hidden files of runs there and the run folders in
# TMPDIR.
leftovers() { (cd "$1" && ls -A | grep '^\.'; ls -A "$TMPDIR"); }

# A file that the source includes only in pass 2 (the label is known only
# then) is kept whatever output it is named like.
for row in "HEX" "ASC" "HXL" "HXH" "LST" "ERR" "COD" "XRF /x" "O /o"; do
  set -- $row
  ext="$1"
  shift
  mkdir "inc-$ext"
  printf ' processor 16F84A\r\n ifdef later\r\n include "T.%s"\r\n endif\r\nlater\r\n movlw 1\r\n end\r\n' "$ext" \
    > "inc-$ext/T.ASM"
  printf ' nop\r\n' > "inc-$ext/T.$ext"
  (cd "inc-$ext" && "$H" /q "$@" T.ASM >out.txt 2>err.txt)
  rc=$?
  [ "$rc" = 1 ] || fail "T.$ext: exit $rc, wanted 1"
  [ "$(cat "inc-$ext/T.$ext")" = $' nop\r' ] || fail "T.$ext was removed or replaced: $(ls "inc-$ext")"
  [ -z "$(leftovers "inc-$ext")" ] || fail "T.$ext: left behind: $(leftovers "inc-$ext")"
  # Outputs of a failed run that are written all the same are refused.
  case "$ext" in
    LST|ERR|COD|XRF) grep -qF "T.$ext\" not written: it is a file the source read." "inc-$ext/err.txt" ||
                       fail "T.$ext: no refusal: $(cat "inc-$ext/err.txt")" ;;
  esac
done

# One source that includes files named like three of its outputs and whose
# listing's name is taken by a folder: each refusal is told once, in the
# order of the outputs, naming the file as the run was given it.
mkdir -p named/sub
printf ' processor 16F84A\r\n include "F.HEX"\r\n include "F.COD"\r\n include "F.ERR"\r\n end\r\n' \
  > named/sub/F.ASM
for ext in HEX COD ERR; do printf '; %s\r\n' "$ext" > "named/sub/F.$ext"; done
mkdir named/sub/F.LST
for from in named named/sub; do
  case "$from" in named) src=sub/F.ASM folder=sub/ ;; *) src=F.ASM folder= ;; esac
  (cd "$from" && "$H" /q "$src" >out.txt 2>err.txt)
  rc=$?
  [ "$rc" = 1 ] || fail "$src: exit $rc, wanted 1"
  expected=$(for ext in HEX COD ERR; do
    echo "Output file \"${folder}F.$ext\" not written: it is a file the source read."
  done; echo "Output file \"${folder}F.LST\" not written: it is not a regular file."; echo "Errors Found.")
  [ "$(cat "$from/err.txt")" = "$expected" ] || fail "$src: printed: $(cat "$from/err.txt")"
  [ ! -s "$from/out.txt" ] || fail "$src: standard output: $(cat "$from/out.txt")"
done

# A refused output is an error of the run: its reason is in the error file
# and the listing counts it, also when the source ends in a skipped block.
for row in "HEX end" "XRF end /x" "HEX if"; do
  set -- $row
  ext="$1" last="$2"
  shift 2
  dir="count-$ext-$last"
  mkdir "$dir"
  case "$last" in
    end) printf ' processor 16F84A\r\n include "F.%s"\r\n end\r\n' "$ext" > "$dir/F.ASM" ;;
    *) printf ' processor 16F84A\r\n include "F.%s"\r\n if 0\r\n' "$ext" > "$dir/F.ASM" ;;
  esac
  printf ' nop\r\n' > "$dir/F.$ext"
  (cd "$dir" && "$H" /q "$@" F.ASM >/dev/null 2>&1)
  line="Error[105]   $WORK/$dir/F.ASM 3 : Cannot open file (Output file \"F.$ext\" not written: it is a file the source read.)"
  [ "$(tr -d '\r' < "$dir/F.ERR")" = "$line" ] || fail "$dir: error file: $(cat "$dir/F.ERR")"
  grep -qa '^Errors   :     1' "$dir/F.LST" || fail "$dir: listing: $(grep -a '^Errors' "$dir/F.LST")"
done

# A run stopped by a signal in pass 2 leaves neither its temporary outputs
# nor its spool folders. Pass 2 has begun once the line spool exists; a run
# that ends before the signal reaches it is tried again with a longer source.
set -m  # background runs keep the default SIGINT
# long_source <file> <lines>
long_source() {
  { printf ' processor 16F84A\r\n nop\r\n nolist\r\n'; yes 'x set 1' | head -n "$2"; printf ' end\r\n'; } > "$1"
}
for mode in "" "/o"; do
  for sig in TERM INT HUP; do
    what="${mode:-hex} $sig"
    mkdir -p stop && rm -rf stop/*
    lines=1000000
    for attempt in 1 2 3 4; do
      long_source stop/T.ASM "$lines"
      (cd stop && exec "$H" /q $mode T.ASM >/dev/null 2>&1) &
      pid=$!
      while kill -0 "$pid" 2>/dev/null && ! ls "$TMPDIR"/halvoren-cod-*/__file.lst >/dev/null 2>&1; do sleep 0.005; done
      kill -"$sig" "$pid" 2>/dev/null
      wait "$pid"
      rc=$?
      [ "$rc" -lt 128 ] || break
      rm -rf "${TMPDIR:?}"/* stop/T.*
      lines=$((lines * 2))
    done
    [ "$rc" = $((128 + $(kill -l "$sig"))) ] || fail "$what: exit $rc, not stopped by the signal"
    [ -z "$(leftovers stop)" ] || fail "$what: left behind: $(leftovers stop)"
    [ "$(ls stop)" = T.ASM ] || fail "$what: files: $(ls stop)"
    rm -rf "${TMPDIR:?}"/*
  done
done
set +m

# Under a file-size limit a write that passes it fails as on a full disk:
# the run says so, fails, and leaves nothing.
mkdir limit
{ printf ' processor 18F452\r\n'; for i in $(seq 0 15999); do printf ' movlw %d\r\n' $((i % 256)); done
  printf ' end\r\n'; } > limit/T.ASM
# Without listing and error file the debug file is the first to pass it.
for row in 4 20 64 200 "4 /l- /e-" "20 /l- /e-"; do
  set -- $row
  kb="$1"
  shift
  (cd limit && ulimit -f "$kb" && exec "$H" /q "$@" T.ASM >out.txt 2>err.txt)
  rc=$?
  what="${kb}k $*"
  [ "$rc" = 1 ] || fail "limit $what: exit $rc, wanted 1"
  grep -qx 'I/O Error: Disk write error.' limit/err.txt || fail "limit $what: stderr: $(cat limit/err.txt)"
  [ -z "$(leftovers limit)" ] || fail "limit $what: left behind: $(leftovers limit)"
  [ "$(ls limit)" = "$(printf 'T.ASM\nerr.txt\nout.txt')" ] || fail "limit $what: files: $(ls limit)"
  rm -rf "${TMPDIR:?}"/* limit/.T.*
done

[ "$FAILS" = 0 ] && echo "all checks passed"
exit "$FAILS"
