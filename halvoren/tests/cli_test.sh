#!/bin/bash
# Shell-level checks of the halvoren program: options, source names, the
# error file and the hex file. Usage: cli_test.sh <path of halvoren>
set -u
H="$1"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
FAILS=0

fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }

# expect_run <exit code> <stderr text or ""> <args...>
expect_run() {
  local code="$1" text="$2"
  shift 2
  "$H" "$@" >out.txt 2>err.txt
  local rc=$?
  [ "$rc" = "$code" ] || fail "halvoren $* exited $rc, wanted $code"
  if [ -n "$text" ] && ! grep -qF -- "$text" err.txt; then
    fail "halvoren $*: stderr lacks [$text]: $(cat err.txt)"
  fi
}

printf ' end\r\n' > T.ASM
expect_run 1 'Error in parameter "/z".' /z T.ASM
expect_run 1 'Error in parameter "3".' /w3 /q T.ASM
expect_run 1 'Error in parameter "0".' /t0 /q T.ASM
expect_run 1 'Error in parameter "/dX=".' /dX= /q T.ASM

printf '\tprocessor 16F84A\n\tMOVLW 0x05\n\tMOVWF 0x20\n\tNOP\n\tEND\n' > P.ASM
expect_run 0 '' /t8x /q P.ASM
printf ':020000040000FA\r\n:060000000530A000000025\r\n:00000001FF\r\n' > want.hex
cmp -s P.HEX want.hex || fail "P.HEX differs: $(cat -A P.HEX)"

printf 'keep\n' > PROG.LST
expect_run 1 'Illegal source file name "PROG.LST".' /q PROG.LST
[ "$(cat PROG.LST)" = "keep" ] || fail "PROG.LST was changed"
expect_run 1 'DOS Error: File not found.' /q NOFILE.ASM

printf '; no processor\n end\n' > N.ASM
expect_run 1 '' /q N.ASM
printf 'Error[131]   %s 2 : Processor type is undefined\r\n' "$(pwd -P)/N.ASM" > want.err
cmp -s N.ERR want.err || fail "N.ERR differs: $(cat -A N.ERR)"

for p in /pqor16f84a /p16F84A /p16f84a /p=QOR16F84A; do
  printf ' nop\n end\n' > D.ASM
  rm -f D.HEX
  expect_run 0 '' $p /q D.ASM
  [ -s D.HEX ] || fail "$p wrote no hex file"
done
expect_run 1 'Error in parameter "16F999".' /p16F999 /q D.ASM

# Warning level 2 keeps the column-1 warning out of the error file.
printf 'NOP\n end\n' > W.ASM
expect_run 0 '' /p16F84A /q W.ASM
grep -q 'Warning\[203\]' W.ERR || fail "warning missing at level 0"
expect_run 0 '' /p16F84A /w2 /q W.ASM
[ ! -s W.ERR ] || fail "warning written at level 2: $(cat W.ERR)"

# Two dots: opened as written, outputs named by the first dot.
printf ' processor 16F84A\n nop\n end\n' > a.b.asm
expect_run 0 '' /q a.b.asm
[ -f a.ERR ] && [ -f a.HEX ] || fail "a.b.asm outputs: $(ls)"

# An absolute error-file name is written with "=".
expect_run 0 '' /q /e="$WORK/other.err" P.ASM
[ -f other.err ] || fail "/e= name not used"

# Deep in the file system, a source and its include named by their bare
# names stay within the debug file's 62-character limit.
DEEP="$WORK/a-folder-whose-name-is-long-enough/and-another-one-below-it/x"
mkdir -p "$DEEP"
printf ' processor 16F84A\r\n include "INC.INC"\r\n nop\r\n end\r\n' > "$DEEP/DEEP.ASM"
printf ' nop\r\n' > "$DEEP/INC.INC"
(cd "$DEEP" && "$H" /q DEEP.ASM >/dev/null 2>&1) || fail "deep folder: $(cat "$DEEP/DEEP.ERR")"
[ -f "$DEEP/DEEP.HEX" ] || fail "deep folder wrote no hex file"

# Run by hand, a device include is found in the program folder's Inc/.
mkdir -p "$WORK/own"
printf ' processor 16F84A\r\n #include "P16F84A.inc"\r\n movwf PORTB\r\n end\r\n' > "$WORK/own/DEV.ASM"
(cd "$WORK/own" && "$H" /q DEV.ASM >/dev/null 2>&1) || fail "device include: $(cat "$WORK/own/DEV.ERR")"
grep -q '^:02000000860078' "$WORK/own/DEV.HEX" || fail "device include: $(cat "$WORK/own/DEV.HEX")"

[ "$FAILS" = 0 ] && echo "all shell checks passed"
exit "$FAILS"
