#!/bin/bash
# Compares the natives that libKVXWrapper.so exports with the list of every
# row's export name: an export in no row fails, as does JNI_OnLoad or any
# other plain C symbol; rows still to be built are named, not failed.
# Usage: kvxCheckExports.sh <nm> <libKVXWrapper.so> <exports.txt>
set -euo pipefail
nm_tool=$1 library=$2 rows=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$nm_tool" -D --defined-only "$library" | awk '{print $NF}' | sort -u > "$work/exported"
grep -v '^#' "$rows" | sed '/^$/d' | sort -u > "$work/rows"
grep '^Java_' "$work/exported" > "$work/natives" || true
status=0
extra=$(comm -23 "$work/natives" "$work/rows")
if [ -n "$extra" ]; then
  echo "Exported natives in no row:"
  echo "$extra"
  status=1
fi
# Everything else the library exports is C++ (mangled) or the toolchain's.
plain=$(grep -v -e '^Java_' -e '^_Z' -e '^_init$' -e '^_fini$' -e '^_edata$' -e '^_end$' \
  -e '^__bss_start$' "$work/exported" || true)
if [ -n "$plain" ]; then
  echo "Exported symbols that are no native of a row:"
  echo "$plain"
  status=1
fi
missing=$(comm -13 "$work/natives" "$work/rows")
echo "Rows exported: $(comm -12 "$work/natives" "$work/rows" | wc -l) of $(wc -l < "$work/rows")"
if [ -n "$missing" ]; then
  echo "Rows not yet exported ($(echo "$missing" | wc -l)):"
  echo "$missing"
fi
exit $status
