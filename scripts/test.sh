#!/usr/bin/env bash
# Builds the engine and runs every test (under Xvfb), ending with ctest's
# summary. Exits non-zero on any failure.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
cd "$ENGINE_ROOT"

ensure_packages "${ENGINE_PACKAGES[@]}"
ensure_comma_locale

jobs=$(build_jobs)

# Sanitizer trees, their binaries joining the main ctest run: every suite
# under ASan+UBSan, the core suite and the threaded tests of the framework
# and of the graphics room (the armature cache loads on pool workers) under
# TSan, and the libFuzzer harnesses, each replaying its seeds and regression
# inputs and fuzzing for a few seconds.
configure_tree build-asan -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=address -DENGINE_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"
configure_tree build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENGINE_SANITIZE=thread -DENGINE_BUILD_BENCH=OFF
cmake --build build-tsan --target test_CorvaneCore test_Glimmet test_AppFramework -j "$jobs"
configure_fuzz_tree
cmake --build build-fuzz -j "$jobs"

configure_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DENGINE_ASAN_DIR="$ENGINE_ROOT/build-asan" -DENGINE_TSAN_DIR="$ENGINE_ROOT/build-tsan" \
  -DENGINE_FUZZ_DIR="$ENGINE_ROOT/build-fuzz"
cmake --build build -j "$jobs"

cd build
# Window and GL tests need a display: give them a virtual one. -noreset keeps
# the server up between test processes (it would otherwise reset whenever the
# last client leaves and refuse the next one meanwhile).
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j "$jobs" --timeout 600
