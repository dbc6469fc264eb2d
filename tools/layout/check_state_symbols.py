#!/usr/bin/env python3
"""Checks that the process-wide state of each platform stand-in exists once.

    check_state_symbols.py <list file>

The list file (written by the build) has lines
    standin <name> <owner binary> <object file>...
    binary <binary>
Every function and variable an object of a stand-in defines must be defined
by its owner and by no other binary of the build (shared libraries, test and
bench programs); a second definition is a second copy of the state. Exits 1,
naming the symbol and the binaries, when one is defined elsewhere.
"""

import os
import subprocess
import sys

# Code and data, global and local; weak and unique symbols (inline functions,
# their static variables) are merged by the loader and are not copies.
KINDS = set("TtDdBb")
# The system's own names; the compiler's local copies of library code
# (std::... [clone .isra.0]) are no state.
OURS = ("kvx::", "guard variable for kvx::")


def defined(path):
    out = subprocess.run(
        ["nm", "-C", "--defined-only", path], check=True, capture_output=True, text=True
    ).stdout
    symbols = set()
    for line in out.splitlines():
        fields = line.split(" ", 2)
        if len(fields) == 3 and fields[1] in KINDS and fields[2].startswith(OURS):
            symbols.add(fields[2])
    return symbols


def main():
    standins = []
    binaries = []
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            if fields[0] == "standin":
                standins.append((fields[1], fields[2], fields[3:]))
            elif fields[0] == "binary":
                binaries.append(fields[1])
    cache = {}

    def of(path):
        if path not in cache:
            cache[path] = defined(path)
        return cache[path]

    problems = []
    checked = 0
    for name, owner, objects in standins:
        symbols = set()
        for obj in objects:
            symbols |= of(obj)
        checked += len(symbols)
        for binary in sorted(set(binaries) | {owner}):
            found = symbols & of(binary)
            if binary == owner:
                for symbol in sorted(symbols - found):
                    problems.append(f"{name}: {symbol} is missing from its owner {owner}")
            else:
                for symbol in sorted(found):
                    problems.append(
                        f"{name}: {symbol} is defined in {os.path.basename(binary)} "
                        f"besides its owner {os.path.basename(owner)}"
                    )
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{checked} symbols of {len(standins)} stand-ins, each defined once among "
          f"{len(set(binaries))} binaries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
