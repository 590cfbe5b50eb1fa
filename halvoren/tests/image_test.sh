#!/bin/bash
# Shell checks of the program image and the hex file: CBLOCK, ORG overlap,
# code beyond program memory, every hex format, an 18-series image above 64K,
# and the device set. Usage: image_test.sh <path of halvoren> <data folder>
set -u
H="$1"
DATA="$2"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
FAILS=0

fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }

# assemble <exit code> <source name> <args...>
assemble() {
  local code="$1" src="$2"
  shift 2
  "$H" /q "$@" "$src" >out.txt 2>err.txt
  local rc=$?
  [ "$rc" = "$code" ] || fail "$src $*: exit $rc, wanted $code: $(cat err.txt "${src%%.*}.ERR" 2>/dev/null)"
}

# expect_lines <file> <lines...>: the file holds exactly these CR LF lines.
expect_lines() {
  local file="$1"
  shift
  printf '%s\r\n' "$@" > want.txt
  cmp -s "$file" want.txt || fail "$file differs: $(cat -A "$file" 2>/dev/null)"
}

# CBLOCK names and their increments.
printf ' processor 16F84A\n cblock 0x20\n a, bb:2, c\n endc\n movlw a\n movlw bb\n movlw c\n end\n' > CB.ASM
assemble 0 CB.ASM
expect_lines CB.HEX ':020000040000FA' ':0600000020302130233006' ':00000001FF'

# ORG twice on one address: the overlap names the address, and a failed run
# leaves no hex file behind.
printf ' processor 16F84A\n nop\n end\n' > OR.ASM
assemble 0 OR.ASM
[ -f OR.HEX ] || fail "OR.HEX not written"
printf ' processor 16F84A\n org 5\n nop\n org 5\n clrw\n end\n' > OR.ASM
assemble 1 OR.ASM
grep -q 'Error\[118\] .* : Overwriting previous address contents (0005)' OR.ERR || fail "no overlap: $(cat OR.ERR)"
[ ! -f OR.HEX ] || fail "OR.HEX left from the earlier run"

# Code beyond the device's program memory (1K words on the 16F84A).
printf ' processor 16F84A\n org 0x3FF\n nop\n nop\n end\n' > BE.ASM
assemble 0 BE.ASM
[ "$(grep -c 'Warning\[220\] .* 4 : Address exceeds maximum range for this processor.' BE.ERR)" = 1 ] ||
  fail "beyond memory: $(cat BE.ERR)"

# Every hex format.
printf ' processor 16F84A\n movlw 5\n nop\n end\n' > F.ASM
check_format() {
  local format="$1"
  shift
  rm -f F.HEX F.HXL F.HXH F.ASC
  assemble 0 F.ASM "/a$format"
}
check_format INHX32
expect_lines F.HEX ':020000040000FA' ':0400000005300000C7' ':00000001FF'
for f in INHX8M INTEL; do
  check_format $f
  expect_lines F.HEX ':0400000005300000C7' ':00000001FF'
done
check_format INHX8S
expect_lines F.HXL ':020000000500F9' ':00000001FF'
expect_lines F.HXH ':020000003000CE' ':00000001FF'
[ ! -f F.HEX ] || fail "INHX8S wrote F.HEX"
check_format INHX16
expect_lines F.HEX ':0200000030050000C9' ':00000001FF'
check_format S1
# The S0 header record may carry a name; the data and end records are fixed.
head -n 1 F.HEX | grep -q '^S0' || fail "S1 file lacks its S0 record: $(cat -A F.HEX)"
tail -n +2 F.HEX > F.S1
expect_lines F.S1 'S107000005300000C3' 'S9030000FC'
check_format ASCII
[ -s F.ASC ] || fail "ASCII dump not written: $(ls)"

# An 18-series image above 64K gets its extended-address record.
printf ' processor 18F452\n nop\n org 0x10000\n nop\n movlw 1\n end\n' > X.ASM
assemble 0 X.ASM
grep -q '^:020000040001F9' X.HEX || fail "no extended address record: $(cat X.HEX)"
grep -q '^:040000000000010EED' X.HEX || fail "words above 64K missing: $(cat X.HEX)"

# The device set: every device of the database is known to the assembler,
# has its include section, and assembles an empty program and one that
# includes its own include file without errors.
DEVICES=$(grep -a '^MicroProc@' "$DATA/device/QorDevice.dev" | cut -d@ -f2 | tr -d '\r')
[ -n "$DEVICES" ] || fail "no devices read from $DATA/device/QorDevice.dev"
for d in $DEVICES; do
  grep -aq "^MicroProc@$d"$'\r\\?$' "$DATA/device/QorINC.inc" || fail "$d has no section in QorINC.inc"
  printf ' processor %s\n end\n' "$d" > DEV.ASM
  assemble 0 DEV.ASM
  [ ! -s DEV.ERR ] || fail "$d: $(cat DEV.ERR)"
  cp "$DATA/Inc/P$d.inc" . || fail "$d has no include file"
  printf ' processor %s\n include "P%s.inc"\n end\n' "$d" "$d" > INC.ASM
  assemble 0 INC.ASM
  [ ! -s INC.ERR ] || fail "$d with its include file: $(head -3 INC.ERR)"
done

[ "$FAILS" = 0 ] && echo "all image checks passed"
exit "$FAILS"
