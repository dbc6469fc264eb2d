#!/bin/bash
# The exports check itself: it fails when a row is missing from the library
# and when the library exports a native that is in no row.
# Usage: kvxCheckExportsFails.sh <check script> <nm> <readelf> <libKVXWrapper.so> <exports.txt>
set -uo pipefail
check=$1 nm_tool=$2 readelf_tool=$3 library=$4 rows=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

cp "$rows" "$work/more.txt"
echo "Java_swig_KVXSwigWrapperJNI_NoSuch_1Native" >> "$work/more.txt"
if out=$(bash "$check" "$nm_tool" "$readelf_tool" "$library" "$work/more.txt"); then
  echo "a row the library does not export passed"
  status=1
elif ! grep -q "^Java_swig_KVXSwigWrapperJNI_NoSuch_1Native$" <<<"$out"; then
  echo "the missing row is not named:"
  echo "$out"
  status=1
fi

dropped=$(grep '^Java_' "$rows" | head -1)
grep -v -x "$dropped" "$rows" > "$work/fewer.txt"
if out=$(bash "$check" "$nm_tool" "$readelf_tool" "$library" "$work/fewer.txt"); then
  echo "an export in no row passed"
  status=1
elif ! grep -q -x "$dropped" <<<"$out"; then
  echo "the export in no row is not named:"
  echo "$out"
  status=1
fi
exit $status
