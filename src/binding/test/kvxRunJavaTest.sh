#!/usr/bin/env bash
# Runs one Java test program of the binding in a scratch program folder of
# its own, laid out like an installation:
#   <scratch>/bin/libKVXWrapper.so   (a hard link or copy: the engine finds
#                                    its configuration beside the library)
#   <scratch>/HKT/Config/Initialization   (the given settings, or empty)
#   <scratch>/registry, <scratch>/temp    (registry hive, log and temporary root)
# Usage: kvxRunJavaTest.sh <java> <library dir>:<test library dir> <classpath> <scratch> <settings|-> <mode> <class> [args...]
#   mode: headless (no X display), xvfb (a private X server), or the folder
#   of an installation prepared before (its bin/ is used, its HKT/ kept).
# KVX_ASAN_RUNTIME, when set, is preloaded for a sanitizer build: the virtual
# machine is not instrumented and uses SIGSEGV itself.
set -euo pipefail
java=$1 libdir=${2%%:*} testlibdir=${2#*:} classpath=$3 scratch=$4 settings=$5 mode=$6 class=$7
shift 7

if [ -d "$mode" ]; then
  root=$mode
  export KVX_REGISTRY_DIR=$root/registry
  rm -rf "$scratch"
else
  root=$scratch
  rm -rf "$scratch"
  mkdir -p "$scratch/HKT/Config" "$scratch/HKT/LastCalibration" "$scratch/registry"
  if [ "$settings" != "-" ]; then
    cp "$settings" "$scratch/HKT/Config/Initialization"
  else
    : >"$scratch/HKT/Config/Initialization"
  fi
  export KVX_REGISTRY_DIR=$scratch/registry
fi
mkdir -p "$root/bin" "$scratch/temp"
for lib in "$libdir/libKVXWrapper.so" "$testlibdir/libKVXWrapperProbe.so"; do
  rm -f "$root/bin/${lib##*/}"
  ln -f "$lib" "$root/bin/${lib##*/}" 2>/dev/null || cp "$lib" "$root/bin/${lib##*/}"
done
chmod 700 "$scratch/temp"
export KVX_TEMP_DIR=$scratch/temp
export LD_LIBRARY_PATH=$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
if [ -n "${KVX_ASAN_RUNTIME:-}" ]; then
  export LD_PRELOAD=$KVX_ASAN_RUNTIME
  export ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0
fi

run=("$java" -Xcheck:jni "-Djava.library.path=$root/bin" "-Dkvx.scratch=$scratch" "-Dkvx.root=$root"
  -cp "$classpath")
case $mode in
xvfb)
  exec xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" "${run[@]}" "$class" "$@"
  ;;
*)
  unset DISPLAY
  exec "${run[@]}" -Djava.awt.headless=true "$class" "$@"
  ;;
esac
