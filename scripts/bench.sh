#!/usr/bin/env bash
# Builds in Release, runs every benchmark pair (BM_X and BM_X_Baseline) of
# every benchmark binary and prints one line per pair: the median of its
# per-round ratios (measured time / baseline time) and their spread.
#
#   scripts/bench.sh [FILTER]     FILTER: a regular expression on BM_X's name
#
# The two benchmarks of a pair run back to back in one process, their order
# swapped each round, so that a change in load hits both alike; a warm-up
# round is dropped. The spread is the interquartile range of the rounds'
# ratios over their median (the whole range below four rounds); a pair whose
# spread exceeds 15% is marked "unstable": its median may be off too.
#   BENCH_ROUNDS    rounds kept per pair (default 5)
#   BENCH_MIN_TIME  seconds each benchmark runs per round at least (default 0.2)
# Raw times: build-release/bench-results/<binary>.json.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
cd "$ENGINE_ROOT"

ensure_packages "${ENGINE_PACKAGES[@]}" python3
configure_tree build-release -DCMAKE_BUILD_TYPE=Release -DENGINE_BUILD_TESTS=OFF
cmake --build build-release -j "$(build_jobs)"

filter="${1:-}"
rounds="${BENCH_ROUNDS:-5}"
min_time="${BENCH_MIN_TIME:-0.2}"
out="$ENGINE_ROOT/build-release/bench-results"
rm -rf "$out"
mkdir -p "$out"
for bin in build-release/bin/bench_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  "$bin" --benchmark_list_tests >"$out/$name.list"
  python3 - "$out/$name.list" "$filter" >"$out/$name.pairs" <<'PY'
import re, sys
names = [n.strip() for n in open(sys.argv[1]) if n.strip()]
known = set(names)
pattern = re.compile(sys.argv[2]) if sys.argv[2] else None
for n in names:
    head, sep, tail = n.partition("/")
    if head.endswith("_Baseline") or (pattern and not pattern.search(n)):
        continue
    base = head + "_Baseline" + sep + tail
    if base in known:
        print(f"{n}\t{base}")
PY
  [ -s "$out/$name.pairs" ] || continue
  echo "== $name" >&2
  args=(--pair_list="$out/$name.pairs" --pair_out="$out/$name.json" --pair_rounds="$rounds"
        --benchmark_min_time="$min_time")
  if { [ "$name" = bench_render ] || [ "$name" = bench_scene ] || [ "$name" = bench_framework ]; } && [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" "${args[@]}" >/dev/null
  else
    "$bin" "${args[@]}" >/dev/null
  fi
done

python3 - "$out" <<'PY'
import json, os, statistics, sys
folder = sys.argv[1]
rows = []
for name in sorted(os.listdir(folder)):
    if not name.endswith(".json"):
        continue
    for pair in json.load(open(os.path.join(folder, name)))["pairs"]:
        ratios = sorted(m / b for m, b in zip(pair["measured_ns"], pair["baseline_ns"]) if b > 0)
        if pair["error"] or not ratios:
            rows.append((name[:-5], pair["measured"], None, None, pair["error"] or "no rounds"))
            continue
        median = statistics.median(ratios)
        if len(ratios) >= 4:
            q1, _, q3 = statistics.quantiles(ratios, n=4, method="inclusive")
            spread = (q3 - q1) / median
        else:
            spread = (ratios[-1] - ratios[0]) / median
        rows.append((name[:-5], pair["measured"], median, spread, "unstable" if spread > 0.15 else ""))
width = max((len(r[1]) for r in rows), default=10)
for binary, bench, ratio, spread, note in rows:
    if ratio is None:
        print(f"{binary:16} {bench:{width}}   error: {note}")
    else:
        print(f"{binary:16} {bench:{width}}  {ratio:6.2f}x  spread {spread * 100:5.1f}%  {note}".rstrip())
PY
