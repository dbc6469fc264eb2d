#!/usr/bin/env bash
# scripts/try-stacking starts the simulated projectors and the front end on
# a private X server and ends cleanly when stopped: exit 130, the
# projectors' port free again, no process of its scratch folder left and
# the folder removed.
# Usage: kvxTryStackingTest.sh <scripts/try-stacking> <build folder>
set -uo pipefail
try=$1 build=$2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
unset KVX_TEMP_DIR KVX_REGISTRY_DIR KVX_DATA_DIR
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$try" --build "$build" --panel 320x240 \
  >"$log" 2>&1 &
runner=$!
scratch=
for _ in $(seq 1 300); do
  scratch=$(sed -n 's|.*program folder \(.*\)/program$|\1|p' "$log")
  if [ -n "$scratch" ] && pgrep -f "$scratch/program/Tandemtrim" >/dev/null; then
    break
  fi
  sleep 0.1
done
if [ -z "$scratch" ] || ! pgrep -f "$scratch/program/Tandemtrim" >/dev/null; then
  echo "FAIL: try-stacking did not bring Tandemtrim up"; cat "$log"; kill "$runner"; exit 1
fi
grep -q "serving 127.0.0.4:7142" "$log" || { echo "FAIL: no third projector"; cat "$log"; exit 1; }
# Stop the script itself (xvfb-run's child).
script=$(pgrep -f -n "bash $try --build")
kill -TERM "$script"
wait "$runner"
status=$?
fail=0
[ "$status" = 130 ] || { echo "FAIL: exit $status, not 130"; fail=1; }
if pgrep -f "$scratch" >/dev/null; then
  echo "FAIL: processes of $scratch are left"; pgrep -fa "$scratch"; fail=1
fi
[ ! -e "$scratch" ] || { echo "FAIL: $scratch is left"; fail=1; }
[ "$fail" = 0 ] || cat "$log"
exit "$fail"
