#!/usr/bin/env bash
# Fuzzing with libFuzzer under ASan+UBSan: every fuzz/<name>.cpp is a harness,
# started as build-fuzz/bin/fuzz_<name> (a link to the program that holds
# them all, bin/fuzz_harnesses; clang, the engine built the same way).
#
#   scripts/fuzz.sh [TARGET] [SECONDS]
#       Builds the harnesses, then fuzzes TARGET (default: every harness in
#       turn) for SECONDS each (default 60), starting from its seeds and the
#       corpus kept in build-fuzz/corpus/<name>/.
#       An input that crashes, leaks, runs out of memory or times out is
#       saved in fuzz/regressions/<name>/: mend the engine, keep the file.
#   scripts/fuzz.sh --replay TARGET
#       Runs every seed and regression input of TARGET once (no build).
#   scripts/fuzz.sh --check TARGET SECONDS
#       Fuzzes TARGET for SECONDS from its seeds into a scratch corpus (no
#       build). scripts/test.sh runs these two through
#       ctest; any crash fails.
#   scripts/fuzz.sh --planted TARGET SECONDS
#       Fuzzes TARGET with its test-only fault planted (CHAOS_PLANTED_FAULT)
#       and succeeds only when the fault is found within SECONDS: the proof
#       that the harness reaches what it claims to. Nothing is saved.
#
# Paths handed to a harness are absolute: a harness may work in a folder of
# its own.
#
# Seeds: fuzz/seeds/<name>/ (checked in) and the files the harness writes
# with the engine's own writers when FUZZ_WRITE_SEEDS names a folder
# (build-fuzz/seeds/<name>/). A dictionary fuzz/<name>.dict is used when
# present.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
cd "$ENGINE_ROOT"

FUZZ_TREE="${ENGINE_FUZZ_BUILD:-$ENGINE_ROOT/build-fuzz}"

harness_names() {
  local source
  for source in fuzz/*.cpp; do basename "$source" .cpp; done
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The suites' list of system libraries' leaks, and nothing else.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ENGINE_ROOT/tests/sanitizer/lsan.supp:print_suppressions=0}"

# seed_folders NAME FOLDER: writes the harness's generated seeds into FOLDER;
# prints the folders to read.
seed_folders() {
  local name="$1" bin="$FUZZ_TREE/bin/fuzz_$1" generated="$2"
  rm -rf "$generated"
  mkdir -p "$generated" "fuzz/regressions/$name"
  FUZZ_WRITE_SEEDS="$generated" "$bin" -runs=0 >/dev/null 2>&1 || {
    echo "fuzz_$name: writing its seeds failed" >&2
    return 1
  }
  [ -d "fuzz/seeds/$name" ] && echo "$ENGINE_ROOT/fuzz/seeds/$name"
  echo "$generated"
}

fuzz_options() {
  local name="$1"
  # Inputs up to 64 KiB: deep enough for every nesting limit, small enough
  # to mutate quickly (regression inputs may be larger; they are replayed
  # whole).
  echo "-max_len=65536 -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1"
  [ -f "fuzz/$name.dict" ] && echo "-dict=$ENGINE_ROOT/fuzz/$name.dict"
  return 0
}

replay() {
  local name="$1" seeds="$2" bin="$FUZZ_TREE/bin/fuzz_$1"
  local folders files=()
  folders="$(seed_folders "$name" "$seeds") $ENGINE_ROOT/fuzz/regressions/$name"
  local folder file
  for folder in $folders; do
    for file in "$folder"/*; do [ -f "$file" ] && files+=("$file"); done
  done
  if [ ${#files[@]} -eq 0 ]; then
    echo "fuzz_$name: no seeds and no regression inputs" >&2
    return 1
  fi
  echo "fuzz_$name: replaying ${#files[@]} inputs"
  local log status=0
  log=$(mktemp)
  "$bin" -timeout=30 -rss_limit_mb=2048 -close_fd_mask=1 "${files[@]}" >"$log" 2>&1 || status=$?
  grep -v '^Running: \|^Executed \|^\*\*\*' "$log" || true
  rm -f "$log"
  return "$status"
}

run() {
  local name="$1" seconds="$2" corpus="$3" seeds="$4" bin="$FUZZ_TREE/bin/fuzz_$1"
  local folders
  folders=$(seed_folders "$name" "$seeds")
  mkdir -p "$corpus"
  echo "fuzz_$name: fuzzing for $seconds s"
  # shellcheck disable=SC2046
  "$bin" -max_total_time="$seconds" $(fuzz_options "$name") \
    -artifact_prefix="$ENGINE_ROOT/fuzz/regressions/$name/" "$corpus" $folders
}

# planted NAME SECONDS: true when the planted fault is reported in time.
planted() {
  local name="$1" seconds="$2" scratch="$3" bin="$FUZZ_TREE/bin/fuzz_$1" log status=0 folders
  folders=$(seed_folders "$name" "$scratch/seeds")
  mkdir -p "$scratch/corpus" "$scratch/found"
  log="$scratch/log"
  # shellcheck disable=SC2046
  CHAOS_PLANTED_FAULT=1 "$bin" -max_total_time="$seconds" $(fuzz_options "$name") \
    -artifact_prefix="$scratch/found/" "$scratch/corpus" $folders >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] && grep -q 'PlantedFault::Peek' "$log"; then
    echo "fuzz_$name: found the planted fault"
    grep -m1 'runtime error\|ERROR: AddressSanitizer' "$log" || true
    return 0
  fi
  tail -n 40 "$log"
  echo "fuzz_$name: the planted fault was not found within $seconds s" >&2
  return 1
}

case "${1:-}" in
  --planted)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    planted "$2" "$3" "$scratch"
    ;;
  --replay)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    replay "$2" "$scratch/seeds"
    ;;
  --check)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    run "$2" "$3" "$scratch/corpus" "$scratch/seeds"
    ;;
  *)
    target="${1:-all}"
    seconds="${2:-60}"
    ensure_packages "${ENGINE_PACKAGES[@]}"
    configure_fuzz_tree
    if [ "$target" = all ]; then
      cmake --build build-fuzz -j "$(build_jobs)" --target fuzz_harnesses
      # Every harness gets its turn; the failures are listed at the end.
      failed=()
      for name in $(harness_names); do
        run "$name" "$seconds" "$FUZZ_TREE/corpus/$name" "$FUZZ_TREE/seeds/$name" || failed+=("$name")
      done
      if [ ${#failed[@]} -ne 0 ]; then
        echo "fuzz.sh: inputs that broke ${failed[*]} are in fuzz/regressions/" >&2
        exit 1
      fi
    else
      [ -f "fuzz/$target.cpp" ] || { echo "no harness fuzz/$target.cpp; there are: $(harness_names | xargs)" >&2; exit 2; }
      cmake --build build-fuzz -j "$(build_jobs)" --target fuzz_harnesses
      run "$target" "$seconds" "$FUZZ_TREE/corpus/$target" "$FUZZ_TREE/seeds/$target"
    fi
    ;;
esac
