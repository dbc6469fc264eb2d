#!/usr/bin/env bash
# The stacking road 20 times, four at a time beside whatever else runs:
# every run must pass. Runs side by side share the machine, the loopback
# network and the user's temporary folder, so a hand-off that depends on
# timing or on a fixed file name shows here.
# Usage: kvxStackingRoadRepeated.sh <kvxStackingRoadTests> [runs] [together]
set -uo pipefail
program=$1 runs=${2:-20} together=${3:-4}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
filter=StackingRoad.TheMasterProjectorsBoundaryCorrectsTheOthersOntoIt
run() {
  "$program" --gtest_filter="$filter" >"$logs/$1.log" 2>&1
  echo $? >"$logs/$1.rc"
}
for ((i = 1; i <= runs; i += together)); do
  for ((k = i; k < i + together && k <= runs; ++k)); do
    run "$k" &
  done
  wait
done
failed=0
for ((k = 1; k <= runs; ++k)); do
  if [ "$(cat "$logs/$k.rc")" != 0 ]; then
    failed=$((failed + 1))
    echo "run $k failed:"
    grep -E "Failure|Expected|Which is|error" "$logs/$k.log" | head -20
  fi
done
echo "$((runs - failed)) of $runs road runs passed"
[ "$failed" = 0 ]
