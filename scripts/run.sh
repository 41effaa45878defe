#!/usr/bin/env bash
# Runs a game: scripts/run.sh [GAME_DIR] (default samples/hello). Installs
# what is missing, builds the client (printing its progress: a first build
# takes minutes), packs the game's assets/ into GAME_DIR/<folder name>.pkg
# when an asset is newer than the package, and runs the client with the game
# folder as its working directory.
#
# Without a display the game runs on a virtual one that this script starts
# and ends; there nobody could dismiss a message box, so ENGINE_NO_MESSAGE_BOX
# is set and errors go to standard error only. SIGTERM and SIGINT reach the
# client, which ends normally; the script exits with the client's status
# (0 a normal end, 1 a failure; 2 a wrong argument here).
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
if [ ! -f "$build/build.ninja" ]; then
  echo "run.sh: configuring the build in $build" >&2
  cmake -S "$ENGINE_ROOT" -B "$build" -G Ninja >&2
fi
echo "run.sh: building the client in $build (the first build takes a few minutes)" >&2
cmake --build "$build" --target gameclient pkgtool -j "$(build_jobs)" >&2

# The assets as the game reads them: one package named after the folder.
pack_game_assets "$game" "$build"

cd "$game"
if [ -n "${DISPLAY:-}" ]; then
  exec "$build/bin/gameclient"
fi

# A virtual display of our own, ended with the game whatever happens. Jobs
# get process groups of their own, so that Ctrl-C reaches the game once,
# through the trap below, and never the display.
set -m
# SIGTERM, SIGHUP and SIGINT go to the game; one that comes before the game
# has started is passed on once it has.
client=""
stop=""
trap 'stop=TERM; [ -n "$client" ] && kill -TERM "$client" 2>/dev/null' TERM HUP
trap 'stop=INT; [ -n "$client" ] && kill -INT "$client" 2>/dev/null' INT
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb=$!
finish() {
  if [ -n "$client" ]; then kill -TERM "$client" 2>/dev/null || true; fi
  kill -TERM "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -f "$display_file"
}
trap finish EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] || [ -n "$stop" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
# A stop asked for while the display started ends the run here.
[ -n "$stop" ] && exit 0
if [ ! -s "$display_file" ]; then
  echo "run.sh: the virtual display did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$display_file")"
export ENGINE_NO_MESSAGE_BOX=1

"$build/bin/gameclient" &
client=$!
[ -n "$stop" ] && kill -s "$stop" "$client" 2>/dev/null
# A trapped signal interrupts wait (a status above 128 while the game still
# runs): wait again until the game has ended.
status=0
while :; do
  if wait "$client"; then status=0; else status=$?; fi
  if [ "$status" -le 128 ] || ! kill -0 "$client" 2>/dev/null; then break; fi
done
client=""
exit "$status"
