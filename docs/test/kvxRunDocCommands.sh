#!/usr/bin/env bash
# Runs the commands of one page of the docs as a reader types them: every
# ```sh block of the page, in order, in one shell, from the top folder of a
# scratch clone whose entries are the source tree's and whose build folder is
# the build under test. A ```java block is saved first under its public
# class's name, as the page tells the reader to. The page passes when its
# commands end with 0.
# Usage: kvxRunDocCommands.sh <source folder> <build folder> <page.md>
#        kvxRunDocCommands.sh --in-place <source folder> <page.md>
#   --in-place runs them in the source folder itself, whose own build folder
#   they make (the README's first command, as CI runs it on its clone).
# KVX_ASAN_RUNTIME, when set, is preloaded (a sanitizer build: the Java
# virtual machine is not instrumented).
set -euo pipefail
inplace=0
if [ "$1" = --in-place ]; then
  inplace=1
  source=$(cd "$2" && pwd) page=$3
else
  source=$(cd "$1" && pwd) build=$(cd "$2" && pwd) page=$3
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kvx-docs-XXXXXX")
children=
cleanup() {
  # A background program a page failed to stop.
  for child in $children; do kill "$child" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
clone=$scratch/clone
if [ "$inplace" = 1 ]; then
  clone=$source
else
  mkdir -p "$clone"
  # What a clone holds: the tracked entries (not what runs left in the tree).
  if entries=$(git -C "$source" ls-files 2>/dev/null) && [ -n "$entries" ]; then
    entries=$(sed 's|/.*||' <<<"$entries" | sort -u)
  else
    entries=$(cd "$source" && ls -A | grep -v '^build')
  fi
  for name in $entries; do
    ln -s "$source/$name" "$clone/$name"
  done
  ln -s "$build" "$clone/build"
fi

python3 - "$source/$page" "$clone" "$scratch/commands.sh" <<'PY'
import re, sys
text = open(sys.argv[1], encoding='utf-8').read()
blocks = re.findall(r'^```(\w*)\n(.*?)^```', text, re.S | re.M)
commands = [body for kind, body in blocks if kind == 'sh']
for kind, body in blocks:
    if kind == 'java':
        name = re.search(r'public (?:final )?class (\w+)', body).group(1)
        open(f'{sys.argv[2]}/{name}.java', 'w', encoding='utf-8').write(body)
if not commands:
    sys.exit(f'{sys.argv[1]}: no sh block to run')
open(sys.argv[3], 'w', encoding='utf-8').write('\n'.join(commands))
PY

if [ -n "${KVX_ASAN_RUNTIME:-}" ]; then
  export LD_PRELOAD=$KVX_ASAN_RUNTIME
  export ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0
fi
echo "== $page"
cat "$scratch/commands.sh"
echo "=="
cd "$clone"
set +e
bash -euo pipefail "$scratch/commands.sh" </dev/null &
children=$!
wait "$children"
status=$?
children=
set -e
echo "== $page: exit $status"
exit "$status"
