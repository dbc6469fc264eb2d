#!/usr/bin/env python3
"""Checks the include rules of a source tree against the link table.

    check_includes.py --root <tree> --table cmake/kvxLinkRules.txt

Every `#include "name"` (or <name> of a header of the tree) of every non-test file of a library is mapped to the
library whose folder holds the header, and refused (naming file and line)
when the table does not let the including library use that one. Also
refused: an include by path (includes are bare names), an include of a test
header or of a header that belongs to no library, and two headers of the same
name anywhere in the tree. Test folders (`test/`) are not checked; fixture
folders (`test/data`, `tools/testing/data`) and build trees are not read.
Exits 1 when anything was refused.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kvx_link_rules import LinkRules  # noqa: E402

HEADER_SUFFIXES = (".h", ".hpp", ".hxx")
SOURCE_SUFFIXES = HEADER_SUFFIXES + (".c", ".cc", ".cpp", ".cxx")
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def is_fixture_folder(parts):
    return len(parts) >= 2 and parts[-1] == "data" and parts[-2] in ("test", "testing")


def walk(root):
    """Relative paths ('/'-separated) of the tree's source files."""
    found = []
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        parts = [] if rel == "." else rel.split(os.sep)
        keep = []
        for d in sorted(dirs):
            if d.startswith("."):
                continue
            if is_fixture_folder(parts + [d]):
                continue
            if os.path.exists(os.path.join(folder, d, "CMakeCache.txt")):
                continue  # a build tree inside the sources
            keep.append(d)
        dirs[:] = keep
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                found.append("/".join(parts + [name]))
    return found


def is_test_path(relpath):
    return "test" in relpath.split("/")[:-1]


def check(root, rules):
    problems = []
    files = walk(root)
    headers = {}
    for relpath in files:
        if relpath.endswith(HEADER_SUFFIXES):
            headers.setdefault(os.path.basename(relpath), []).append(relpath)
    for name, paths in sorted(headers.items()):
        if len(paths) > 1:
            problems.append(f"{paths[0]}: header name {name} also used by " + ", ".join(paths[1:]))

    count = 0
    for relpath in files:
        user = rules.library_of(relpath)
        if user is None or is_test_path(relpath):
            continue
        with open(os.path.join(root, relpath), encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(1) or match.group(2)
            if match.group(2) and os.path.basename(name) not in headers:
                continue  # a system or outside library's header
            count += 1
            where = f"{relpath}:{number}"
            if "/" in name or "\\" in name:
                problems.append(f'{where}: includes "{name}" by path; includes are bare names')
                continue
            paths = headers.get(name)
            if not paths:
                continue  # not one of the tree's headers
            header = paths[0]
            used = rules.library_of(header)
            if used is None or is_test_path(header):
                problems.append(f'{where}: includes "{name}" ({header}), which is no library\'s header')
            elif not rules.may_use(user, used):
                allowed = " ".join(rules.rows[user].links) or "none"
                problems.append(
                    f'{where}: includes "{name}" of {used} ({header}), which the link table '
                    f"does not allow {user} (may link: {allowed})"
                )
    return problems, len(files), count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the source tree")
    parser.add_argument("--table", required=True, help="the link table")
    args = parser.parse_args()
    rules = LinkRules.read(args.table)
    problems, files, includes = check(args.root, rules)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include rule problem(s) in {args.root}")
        return 1
    print(f"{files} files, {includes} includes of library files checked: all allowed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
