#!/usr/bin/env bash
# Builds the engine and runs every test (under Xvfb), ending with ctest's
# summary. Exits non-zero on any failure.
#   scripts/test.sh [--build-only]   (--build-only: build every tree, run nothing)
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
cd "$ENGINE_ROOT"

ensure_packages "${ENGINE_PACKAGES[@]}" "${SCREENSHOT_PACKAGES[@]}"
ensure_comma_locale

jobs=$(build_jobs)

# step NAME COMMAND...: runs the command, then tells on standard error the
# wall and CPU seconds it took (what each tree costs, for docs/DEVELOPING.md
# and scripts/ci-time.sh).
step() {
  local name="$1" start=$SECONDS before
  shift
  children_cpu
  before=$CHILDREN_CPU
  "$@"
  children_cpu
  echo "test.sh: $name: $((SECONDS - start)) s, $((CHILDREN_CPU - before)) CPU-s" >&2
}

# Sanitizer trees, their binaries joining the main ctest run. They are built
# from cold on every CI machine, so they build the cheap way: clang (half
# gcc's time at these settings) with precompiled headers in every room.
# build-asan/: every suite under ASan+UBSan, and the libFuzzer harnesses,
# each replaying its seeds and regression inputs and fuzzing for a few
# seconds (one tree: the harnesses and the suites share the instrumented
# engine). build-tsan/: the core suite and the threaded tests of the
# framework and of the graphics room (the armature cache loads on pool
# workers) under TSan.
configure_tree build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DENGINE_SANITIZE=fuzzer -DENGINE_PCH=all -DENGINE_BUILD_BENCH=OFF
step build-asan cmake --build build-asan -j "$jobs"
configure_tree build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DENGINE_SANITIZE=thread -DENGINE_PCH=all -DENGINE_BUILD_BENCH=OFF
step build-tsan cmake --build build-tsan --target test_CorvaneCore test_Glimmet test_AppFramework -j "$jobs"

configure_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DENGINE_ASAN_DIR="$ENGINE_ROOT/build-asan" -DENGINE_TSAN_DIR="$ENGINE_ROOT/build-tsan" \
  -DENGINE_FUZZ_DIR="$ENGINE_ROOT/build-asan"
step build cmake --build build -j "$jobs"

[ "${1:-}" = --build-only ] && exit 0

cd build
# Window and GL tests need a display: give them a virtual one. -noreset keeps
# the server up between test processes (it would otherwise reset whenever the
# last client leaves and refuse the next one meanwhile).
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j "$jobs" --timeout 600
