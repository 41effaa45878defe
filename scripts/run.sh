#!/usr/bin/env bash
# Runs a game: scripts/run.sh [GAME_DIR] (default samples/hello). Installs
# what is missing, builds the client, and runs it with the game folder as its
# working directory; without a display the game runs on a virtual one.
# ENGINE_BUILD_DIR picks another build tree (default build/).
set -euo pipefail
source "$(dirname "$0")/lib/common.sh"

game="${1:-$ENGINE_ROOT/samples/hello}"
if [ ! -d "$game" ]; then
  echo "run.sh: no game folder '$game'" >&2
  exit 2
fi
game="$(cd "$game" && pwd)"

cd "$ENGINE_ROOT"
ensure_packages "${ENGINE_PACKAGES[@]}"
build="${ENGINE_BUILD_DIR:-$ENGINE_ROOT/build}"
[ -f "$build/build.ninja" ] || cmake -S "$ENGINE_ROOT" -B "$build" -G Ninja >/dev/null
# The sample games' assets are packed by the build too.
cmake --build "$build" --target gameclient sample_packages -j "$(build_jobs)" >/dev/null

cd "$game"
if [ -n "${DISPLAY:-}" ]; then
  exec "$build/bin/gameclient"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/gameclient"
