#!/bin/bash
# Shell-level checks of the compile_project driver's command line: help,
# wrong options and sources that are no regular file.
# Usage: compile_project_cli_test.sh <path of compile_project> <data folder>
set -u
TOOL="$1"
DATA="$2"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
FAILS=0

fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }

# expect_run <exit code> <output file> <text or ""> <args...>: the run ends
# within 10 seconds with the code and the text in the named output.
expect_run() {
  local code="$1" where="$2" text="$3"
  shift 3
  timeout 10 "$TOOL" "$@" >out.txt 2>err.txt
  local rc=$?
  [ "$rc" = "$code" ] || fail "compile_project $* exited $rc, wanted $code"
  if [ -n "$text" ] && ! grep -qF -- "$text" "$where"; then
    fail "compile_project $*: $where lacks [$text]: $(cat "$where")"
  fi
}

expect_run 0 out.txt "usage: compile_project" --help
[ -s err.txt ] && fail "--help wrote to stderr: $(cat err.txt)"
expect_run 1 err.txt "usage: compile_project" --data
expect_run 1 err.txt "usage: compile_project" --verbose P.MPT
expect_run 1 err.txt "cannot read NONE.MPT: No such file or directory" NONE.MPT
mkfifo PIPE.MPT
expect_run 1 err.txt "cannot read PIPE.MPT: not a regular file" --data "$DATA" PIPE.MPT
mkdir DIR.MPT
expect_run 1 err.txt "cannot read DIR.MPT: Is a directory" --data "$DATA" DIR.MPT
[ -e PIPE.ASM ] || [ -e DIR.ASM ] && fail "an .ASM was written for a source that was refused"

printf 'TRISB = .0\r\n' > P.MPT
expect_run 0 out.txt "Total errors = 0" --data "$DATA" --device 16F84A --osc 4000000 P.MPT
[ -s P.ASM ] || fail "P.ASM was not written"

[ "$FAILS" = 0 ] && echo "all passed"
exit $((FAILS > 0))
