#!/bin/bash
# Compares what libKVXWrapper.so exports with the list of every row's export
# name: an export in no row fails, as does a row the library does not export
# and JNI_OnLoad or any other symbol, C++ ones included. Also fails
# when the library keeps a copy of data that a library it links exports (an
# inline static member of an engine header, say): hidden in the binding, that
# copy would no longer be the engine's one object.
# Usage: kvxCheckExports.sh <nm> <readelf> <libKVXWrapper.so> <exports.txt>
set -euo pipefail
nm_tool=$1 readelf_tool=$2 library=$3 rows=$4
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
# Only the natives leave the library (the linker's own markers aside).
other=$(grep -v -e '^Java_' -e '^_init$' -e '^_fini$' -e '^_edata$' -e '^_end$' \
  -e '^__bss_start$' "$work/exported" || true)
if [ -n "$other" ]; then
  echo "Exported symbols that are no native of a row:"
  echo "$other"
  status=1
fi

# The data the libraries of the system beside it export, against the data
# objects the library holds itself.
folder=$(dirname "$library")
: > "$work/linked-data"
for needed in $("$readelf_tool" -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  if [ -f "$folder/$needed" ]; then
    "$nm_tool" -D --defined-only "$folder/$needed" | awk '$2 ~ /^[BDGSVu]$/ {print $3}' \
      >> "$work/linked-data"
  fi
done
sort -u -o "$work/linked-data" "$work/linked-data"
# Class tables (vtables, type information) hold no state; the linker's
# markers are everyone's.
"$nm_tool" --defined-only "$library" | awk '$2 ~ /^[bdgsvBDGSVu]$/ {print $3}' |
  grep -v -e '^_ZT[VITS]' -e '^_edata$' -e '^_end$' -e '^__bss_start$' | sort -u > "$work/own-data" ||
  true
copies=$(comm -12 "$work/own-data" "$work/linked-data")
if [ -n "$copies" ]; then
  echo "Data of the linked libraries copied into the library:"
  echo "$copies"
  status=1
fi

missing=$(comm -13 "$work/natives" "$work/rows")
echo "Rows exported: $(comm -12 "$work/natives" "$work/rows" | wc -l) of $(wc -l < "$work/rows")"
if [ -n "$missing" ]; then
  echo "Rows the library does not export ($(echo "$missing" | wc -l)):"
  echo "$missing"
  status=1
fi
exit $status
