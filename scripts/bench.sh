#!/usr/bin/env bash
# Builds in Release, runs every benchmark binary and prints one line per
# measured benchmark: its name and its time divided by its _Baseline pair's.
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"
cd "$ENGINE_ROOT"

ensure_packages "${ENGINE_PACKAGES[@]}" python3
configure_tree build-release -DCMAKE_BUILD_TYPE=Release -DENGINE_BUILD_TESTS=OFF
cmake --build build-release -j "$(build_jobs)"

filter="${1:-}"
out="$ENGINE_ROOT/build-release/bench-results"
mkdir -p "$out"
for bin in build-release/bin/bench_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  echo "== $name" >&2
  args=(--benchmark_format=json --benchmark_out="$out/$name.json" --benchmark_out_format=json)
  [ -n "$filter" ] && args+=(--benchmark_filter="$filter")
  if { [ "$name" = bench_render ] || [ "$name" = bench_scene ] || [ "$name" = bench_framework ]; } && [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" "${args[@]}" >/dev/null
  else
    "$bin" "${args[@]}" >/dev/null
  fi
done

python3 - "$out" <<'PY'
import json, os, sys
folder = sys.argv[1]
rows = []
for name in sorted(os.listdir(folder)):
    # A binary whose benchmarks the filter left out writes an empty file.
    if not name.endswith(".json") or os.path.getsize(os.path.join(folder, name)) == 0:
        continue
    data = json.load(open(os.path.join(folder, name)))
    times = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "mean":
            continue
        times[b["run_name"] if "run_name" in b else b["name"]] = b["real_time"]
    for bench, t in times.items():
        head, sep, tail = bench.partition("/")
        if head.endswith("_Baseline"):
            continue
        base = times.get(head + "_Baseline" + (sep + tail if sep else ""))
        if base:
            rows.append((name[:-5], bench, t / base))
width = max((len(r[1]) for r in rows), default=10)
for binary, bench, ratio in rows:
    print(f"{binary:14} {bench:{width}}  {ratio:6.2f}x")
PY
