#!/usr/bin/env python3
"""Checks that the build's program folder holds the system only.

    check_program_folder.py <bin folder>

Every file below the folder (build/bin) must be one of the system's programs
and libraries, what they read beside them, or one of our own tools (the
table below, as docs/layout.md lists them). Test programs go to build/tests
and the tests' stand-ins to build/test-bin. Exits 1, naming each file that
does not belong; one left by an earlier build goes with a fresh build folder.
"""

import fnmatch
import os
import sys

# Names relative to the folder; a "*" also matches across "/".
ALLOWED = [
    # The desktop front end, its string catalogs and help pages.
    "Tandemtrim",
    "libTandemtrim.so",
    "Tandemtrim.resources",
    "ja-JP/Tandemtrim.resources",
    "zh-CHS/Tandemtrim.resources",
    "TandemtrimHelpE/*",
    "TandemtrimHelpJ/*",
    # Projector control, its picture conversion and the LAN search.
    "libHelmlink.so",
    "libPicmill.so",
    "libLanscout3.so",
    "libLanscout.so",
    # The Java binding and its shipped advanced options.
    "libKVXWrapper.so",
    "KVXWrapper.jar",
    "AdvancedOptionsDF.props",
    # The calibration engine.
    "libkvxCalibration.so",
    "libkvxCommon.so",
    "libkvxControl.so",
    "libkvxDeviceInterface.so",
    "libkvxDirectXCalibration.so",
    "libkvxFilters.so",
    "libkvxManagedSources.so",
    "libkvxModeling.so",
    "libkvxOpenMesh.so",
    "libkvxSoftmergeSDK.so",
    "libkvxSources.so",
    # The uninstall launcher.
    "Unwinder",
    # The level-2 launcher of the calibration front end and the stacking
    # road's settings.
    "LaunchDualforge.level2",
    "LaunchDualforge.jar",
    "kvx-stacking.settings",
    # Our own tools and the benchmarks.
    "kvx-calibrate",
    "kvx-calibrate.settings",
    "kvx-projsim",
    "kvxNetDisplay",
    "kvxSoftmergeViewer",
    "bench_*",
]


def allowed(name):
    return any(fnmatch.fnmatchcase(name, pattern) for pattern in ALLOWED)


def strays(folder):
    found = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files) + [d for d in dirs if os.path.islink(os.path.join(root, d))]:
            path = os.path.relpath(os.path.join(root, name), folder)
            if not allowed(path):
                found.append(path)
        if not dirs and not files and root != folder:
            found.append(os.path.relpath(root, folder) + "/")
    return found


def main():
    if len(sys.argv) != 2:
        print("usage: check_program_folder.py <bin folder>", file=sys.stderr)
        return 2
    folder = sys.argv[1]
    if not os.path.isdir(folder):
        print(f"{folder}: no folder", file=sys.stderr)
        return 2
    found = strays(folder)
    for path in found:
        print(f"{folder}/{path}: not one of the system's files")
    if found:
        print("A test program goes to tests/, a test's stand-in to test-bin/; a file an earlier "
              "build left goes with a fresh build folder.")
        return 1
    print(f"{folder}: the system's files only")
    return 0


if __name__ == "__main__":
    sys.exit(main())
