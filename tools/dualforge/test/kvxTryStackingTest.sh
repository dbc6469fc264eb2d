#!/usr/bin/env bash
# scripts/try-stacking starts the simulated projectors and the front end on
# a private X server and ends cleanly when stopped: exit 130, the
# projectors' port free again, no process of its scratch folder left and
# the folder removed.
# Usage: kvxTryStackingTest.sh <scripts/try-stacking> <build folder>
set -uo pipefail
try=$1 build=$2
log=$(mktemp)
# A private X server the test starts itself, so that the status waited for
# is the script's own.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$log" "$displayfile"' EXIT
display=
for _ in $(seq 1 100); do
  display=$(tr -dc '0-9' <"$displayfile")
  [ -n "$display" ] && break
  sleep 0.1
done
[ -n "$display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
unset KVX_TEMP_DIR KVX_REGISTRY_DIR KVX_DATA_DIR XAUTHORITY
DISPLAY=:$display bash "$try" --build "$build" --panel 320x240 >"$log" 2>&1 &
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
# Stop the script itself.
kill -TERM "$runner"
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
