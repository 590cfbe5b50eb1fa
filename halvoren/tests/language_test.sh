#!/bin/bash
# Shell checks of the source language: data directives, #define, macros,
# conditional assembly and WHILE loops. Usage: language_test.sh <path of halvoren>
set -u
H="$1"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
FAILS=0

fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }

# words <source name>: the data words of its hex file as 4-digit hex, one a
# line (INHX32, little-endian words).
words() {
  local line
  tr -d '\r' < "${1%%.*}.HEX" | while read -r line; do
    [ "${line:7:2}" = "00" ] || continue
    local n=$((16#${line:1:2})) i
    for ((i = 0; i < n; i += 2)); do
      echo "${line:$((11 + 2 * i)):2}${line:$((9 + 2 * i)):2}"
    done
  done | tr '\n' ' '
}

# expect_words <exit code> <words> <source text>
expect_words() {
  local code="$1" want="$2" text="$3"
  printf '%b' "$text" > T.ASM
  rm -f T.HEX
  "$H" /q T.ASM >out.txt 2>&1
  local rc=$?
  [ "$rc" = "$code" ] || fail "exit $rc, wanted $code for [$text]: $(cat T.ERR)"
  if [ -n "$want" ]; then
    local got
    got=$(words T.ASM)
    [ "$got" = "$want " ] || fail "words [$got], wanted [$want] for [$text]"
  fi
}

# expect_error <text in the error file> <source text>
expect_error() {
  printf '%b' "$2" > T.ASM
  "$H" /q T.ASM >out.txt 2>&1
  grep -qF -- "$1" T.ERR || fail "no [$1] for [$2]: $(cat T.ERR)"
}

# Data directives on a 14-bit device and on the 18-series.
expect_words 0 "0102 0300 30E2 3441 3405" ' processor 16F84A\n db 1,2,3\n da "ab"\n dt "A",5\n end\n'
expect_words 0 "0201" ' processor 18F452\n db 1,2\n end\n'
expect_error "Error[161]" ' processor 16F84A\n res -1\n end\n'
expect_error "Warning[231]" ' processor 16F84A\n res 0\n end\n'
printf '%b' ' processor 16F84A\n res -1\n end\n' > T.ASM
"$H" /q T.ASM >out.txt 2>&1
grep -qF "Warning[231]" T.ERR && fail "a negative RES is one error, not also a warning: $(cat T.ERR)"

# FILL refuses a negative count as RES does; counts on the 18-series are
# bytes; a branch below address 0 says so.
expect_words 1 "" ' processor 16F84A\n fill 0x3FFF, -5\n end\n'
expect_error "Error[161]" ' processor 16F84A\n fill 0x3FFF, -5\n end\n'
expect_error "after 16 of 256 bytes" ' processor 18F452\n org 0xFFFFF0\n res 0x100\n end\n'
expect_error "Argument out of range (-000A not between 0000 and 7FFF)" ' processor 18F452\n bnz $ - .10\n end\n'

# #define with arguments, and defines that refer to each other.
expect_words 0 "3002" ' processor 16F84A\n#define F(a,b) a+b\n MOVLW F(b,1)\n end\n'
expect_error "String substitution too complex" ' processor 16F84A\n#define X Y\n#define Y X\n movlw X\n end\n'

# Conditional assembly and WHILE.
expect_words 0 "0002" ' processor 16F84A\n if 0\n dw 1\n else\n dw 2\n endif\n end\n'
expect_words 0 "0000 0001 0002" ' processor 16F84A\ni set 0\n while i < 3\n dw i\ni set i+1\n endw\n end\n'
expect_error "Error[140]" ' processor 16F84A\n while 1\n endw\n while 1\n nop\n endw\n end\n'

# Each expansion gets its own LOCAL label; a macro that calls itself keeps
# the outer call's arguments.
expect_words 0 "2800 2801 0000 0001" \
  ' processor 16F84A\nm macro\n local lab\nlab goto lab\n endm\n m\n m\n dw _1lab, _2lab\n end\n'
expect_words 0 "0003 0002 0001 0001 0007 0002 0007 0003 0007" \
  ' processor 16F84A\nr macro a, b\n dw a\n if a > 1\n r a-1, b\n endif\n dw a, b\n endm\n r 3, 7\n end\n'

[ "$FAILS" = 0 ] && echo "all language checks passed"
exit "$FAILS"
