#!/usr/bin/env bash
# Every program whose command line is our own answers --help with its usage
# on standard output and exit 0, starting nothing, and a bad argument with a
# line naming it and exit 2; the programs whose command line is given keep
# it, but say in one line what is wrong. One row per program and case.
# Usage: kvxCommandLinesTest.sh <build bin folder> <source folder>
set -uo pipefail
bin=$1 source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kvx-commandlines-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export KVX_TEMP_DIR=$scratch/temp KVX_REGISTRY_DIR=$scratch/registry
mkdir -p "$KVX_TEMP_DIR" "$KVX_REGISTRY_DIR"
chmod 700 "$KVX_TEMP_DIR"
failures=0 rows=0

# row <name> <expected exit> <text the output must hold> <program> [args...]
# The program gets 30 s: one that starts its service instead of answering
# is stopped and fails the row.
row() {
  local name=$1 code=$2 text=$3
  shift 3
  rows=$((rows + 1))
  if [ ! -x "$1" ]; then
    echo "SKIP $name: $1 is not built"
    return
  fi
  local out=$scratch/out err=$scratch/err status=0
  timeout 30 "$@" </dev/null >"$out" 2>"$err" || status=$?
  local problem=
  if [ "$status" != "$code" ]; then
    problem="exit $status, not $code"
  elif ! grep -qF -- "$text" "$out" "$err"; then
    problem="no \"$text\" in its output"
  elif [ "$code" != 0 ] && [ "$(wc -l <"$err")" -gt 12 ]; then
    problem="$(wc -l <"$err") lines on standard error"
  elif grep -q 'Exception\|	at ' "$err"; then
    problem="a stack trace"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name: $problem"
    sed 's/^/  out: /' "$out" | head -20
    sed 's/^/  err: /' "$err" | head -20
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

try=$source/scripts/try-stacking
row "kvx-calibrate --help" 0 "usage: kvx-calibrate" "$bin/kvx-calibrate" --help
row "kvx-calibrate --bogus" 2 "'--bogus'" "$bin/kvx-calibrate" --bogus
row "kvx-calibrate two folders" 2 "one folder only" "$bin/kvx-calibrate" a b
row "kvx-calibrate --settings alone" 2 "--settings needs a file" "$bin/kvx-calibrate" --settings
row "kvx-projsim --help" 0 "usage: kvx-projsim" "$bin/kvx-projsim" --help
row "kvx-projsim --bogus" 2 "--bogus" "$bin/kvx-projsim" --bogus
row "kvx-projsim --projectors x" 2 "--projectors" "$bin/kvx-projsim" --projectors x
row "kvxNetDisplay --help" 0 "usage: kvxNetDisplay" "$bin/kvxNetDisplay" --help
row "kvxNetDisplay --bogus" 2 "'--bogus'" "$bin/kvxNetDisplay" --bogus
row "kvxNetDisplay --port 70000" 2 "--port '70000'" "$bin/kvxNetDisplay" --port 70000
row "kvxNetDisplay --port x" 2 "--port 'x'" "$bin/kvxNetDisplay" --port x
row "kvxNetDisplay --port alone" 2 "--port needs a value" "$bin/kvxNetDisplay" --port
row "kvxSoftmergeViewer --help" 0 "usage: kvxSoftmergeViewer" "$bin/kvxSoftmergeViewer" --help
row "kvxSoftmergeViewer --bogus" 2 "'--bogus'" "$bin/kvxSoftmergeViewer" --bogus
row "kvxSoftmergeViewer no mesh" 2 "no mesh file given" "$bin/kvxSoftmergeViewer"
row "try-stacking --help" 0 "usage: scripts/try-stacking" "$try" --help
row "try-stacking --bogus" 2 "'--bogus'" "$try" --bogus
row "try-stacking --build alone" 2 "--build needs a value" "$try" --build
row "try-stacking --build /nonexistent" 1 "/nonexistent/bin is no folder" "$try" --build /nonexistent
row "try-stacking --panel 12" 2 "WIDTHxHEIGHT" "$try" --panel 12
# The launcher's command line is the front end's (/J, /E and two switches).
row "LaunchDualforge --bogus" 2 "unknown argument '--bogus'" "$bin/LaunchDualforge.level2" --bogus
row "LaunchDualforge outside a program folder" 1 "no engine beside it" "$bin/LaunchDualforge.level2" /E
# Unwinder reads no command line; without an installation it starts nothing.
row "Unwinder without an installation" 253 "no installation folder" "$bin/Unwinder"

echo "$((rows - failures)) passed, $failures failed"
[ "$failures" = 0 ]
