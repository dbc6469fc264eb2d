#!/usr/bin/env bash
# The README stays a page a newcomer reads in a few minutes (under 150
# lines), every page it or a page of the docs links to exists, and every
# top-level folder of the tree is named in its table of folders.
# Usage: kvxCheckReadme.sh <source folder>
set -euo pipefail
source=$(cd "$1" && pwd)
status=0
lines=$(wc -l <"$source/README.md")
if [ "$lines" -ge 150 ]; then
  echo "README.md has $lines lines (fewer than 150 wanted)"
  status=1
fi
for page in "$source/README.md" "$source"/docs/*.md; do
  folder=$(dirname "$page")
  for link in $(grep -o '](\([^)#:]*\.md\))' "$page" | sed 's/^](//; s/)$//'); do
    if [ ! -e "$folder/$link" ]; then
      echo "${page#"$source"/}: no page $link"
      status=1
    fi
  done
done
# The tracked folders (not what runs left in the tree).
if folders=$(git -C "$source" ls-files 2>/dev/null) && [ -n "$folders" ]; then
  folders=$(grep / <<<"$folders" | sed 's|/.*||' | sort -u)
else
  folders=$(cd "$source" && find . -mindepth 1 -maxdepth 1 -type d ! -name 'build*' ! -name .git |
    sed 's|^\./||')
fi
for name in $folders; do
  if ! grep -q "^| \`$name\` |" "$source/README.md"; then
    echo "README.md: the folder $name is not in the table of folders"
    status=1
  fi
done
exit "$status"
