#!/usr/bin/env bash
# Times a cold scripts/test.sh the way CI's machine runs it: a fresh clone of
# a commit, no compiler cache, two build and test jobs, pinned to two cores.
#
#   scripts/ci-time.sh [COMMIT]        (default: HEAD; commit your work first)
#
#   CI_TIME_CORES  the cores to pin to (default 0,1; taskset's list form)
#   CI_TIME_JOBS   build and test jobs (default 2, as CI's machine)
#   CI_TIME_DIR    where the clone goes (default: a new folder under /tmp);
#                  it is removed at the end unless CI_TIME_KEEP=1
#   CI_TIME_TOUCH  files to touch after the cold run, one at a time
#                  (space-separated, e.g. "src/Glimmet/src/controls/GlimmetButton.cpp
#                  src/Glimmet/src/controls/GlimmetButton.h"): after each,
#                  every tree's build is timed again, as a developer's warm
#                  rebuild after an edit
#
# Prints what each tree's build took (test.sh's own lines), ctest's summary
# and the whole run's wall and CPU time; exits with test.sh's status.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

commit="${1:-HEAD}"
cores="${CI_TIME_CORES:-0,1}"
work="${CI_TIME_DIR:-$(mktemp -d /tmp/ci-time.XXXXXX)}"
[ "${CI_TIME_KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

git clone -q "$ENGINE_ROOT" "$work/engine"
git -C "$work/engine" checkout -q "$(git -C "$ENGINE_ROOT" rev-parse "$commit")"
echo "ci-time: $(git -C "$work/engine" log -1 --format='%h %s') in $work/engine, cores $cores, ${CI_TIME_JOBS:-2} jobs"

# What is missing is installed before the clock starts: a CI machine has the
# packages of its image already.
ensure_packages "${ENGINE_PACKAGES[@]}"

export CCACHE_DISABLE=1 ENGINE_JOBS="${CI_TIME_JOBS:-2}"
start=$SECONDS
children_cpu
before=$CHILDREN_CPU
status=0
taskset -c "$cores" "$work/engine/scripts/test.sh" >"$work/test.log" 2>&1 || status=$?
children_cpu
wall=$((SECONDS - start))
cpu=$((CHILDREN_CPU - before))

grep -E '^test\.sh: |tests passed|tests failed|Total Test time' "$work/test.log" || true
[ "$status" -eq 0 ] || tail -n 60 "$work/test.log"
printf 'ci-time: %d s wall (%d min %02d s), %d CPU-s (%d.%d CPU-min); test.sh exited %d\n' \
  "$wall" $((wall / 60)) $((wall % 60)) "$cpu" $((cpu / 60)) $((cpu % 60 * 10 / 60)) "$status"

for file in ${CI_TIME_TOUCH:-}; do
  touch "$work/engine/$file"
  start=$SECONDS
  children_cpu
  before=$CHILDREN_CPU
  taskset -c "$cores" "$work/engine/scripts/test.sh" --build-only >"$work/warm.log" 2>&1 || status=$?
  children_cpu
  grep -E '^test\.sh: ' "$work/warm.log" || tail -n 30 "$work/warm.log"
  echo "ci-time: warm rebuild after touching $file: $((SECONDS - start)) s wall, $((CHILDREN_CPU - before)) CPU-s"
done
exit "$status"
