#!/usr/bin/env bash
# kvx-projsim on the protocol's own port 7142, tried by hand through its
# client mode as the README shows. Uses port 7142 itself, so it runs alone.
set -u
program=$1
"$program" --address 127.0.43.2 --projectors 2 >/dev/null &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null' EXIT
for _ in $(seq 100); do
  reply=$("$program" --client 127.0.43.3 "02 00 00 00 00 02" 2>/dev/null) && break
  sleep 0.05
done
if [ "${reply:-}" != "22 00 00 00 01 00 23" ]; then
  echo "unexpected reply: '${reply:-}'"
  exit 1
fi
if "$program" --client 127.0.43.2 "02 00 00 00 00 03" 2>/dev/null; then
  echo "a frame with a wrong checksum was answered"
  exit 1
fi
