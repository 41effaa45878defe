#!/usr/bin/env bash
# Takes a picture of a game's window: scripts/screenshot.sh [GAME_DIR] [OUT.png]
# (defaults samples/hello and docs/<game>.png). Builds the client, packs the
# game's assets/ as run.sh does, runs the game on a virtual display for
# SCREENSHOT_DELAY seconds (default 3), saves the window's picture and ends
# the game. The environment reaches the game: HELLO_PAGE=<name>
# scripts/screenshot.sh takes a page of the sample game.
#
# Nobody can click a message box here: ENGINE_NO_MESSAGE_BOX is set, so a
# game that fails ends with its error on standard error, and the script
# exits with the game's status (non-zero) and takes no picture.
set -euo pipefail

# Runs inside the virtual display: the game, then the picture of its window
# (the one top-level window of the screen), then the game ends.
capture() {
  local game="$1" out="$2" delay="$3" client="$4"
  cd "$game"
  ENGINE_NO_MESSAGE_BOX=1 "$client" &
  local pid=$!
  sleep "$delay"
  if ! kill -0 "$pid" 2>/dev/null; then
    # It ended before the picture: an error (its lines are on standard
    # error), or a game that ends by itself.
    local ended=0
    wait "$pid" || ended=$?
    echo "screenshot.sh: the game ended (status $ended) before the picture" >&2
    [ "$ended" -ne 0 ] && return "$ended"
    return 1
  fi
  local window
  window=$(xwininfo -root -children | awk '/^ +0x[0-9a-f]+ / && $0 !~ /has no name/ {print $1; exit}')
  local status=0
  if [ -z "$window" ]; then
    echo "screenshot.sh: the game has no window" >&2
    status=1
  else
    import -window "$window" "$out" || status=1
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  return "$status"
}

# The same script, run again inside the virtual display, only captures.
if [ "${1:-}" = "--capture" ]; then
  shift
  capture "$@"
  exit
fi

source "$(dirname "$0")/lib/common.sh"

game="${1:-$ENGINE_ROOT/samples/hello}"
if [ ! -d "$game" ]; then
  echo "screenshot.sh: no game folder '$game'" >&2
  exit 2
fi
game="$(cd "$game" && pwd)"
out="${2:-$ENGINE_ROOT/docs/$(basename "$game").png}"
mkdir -p "$(dirname "$out")"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"
delay="${SCREENSHOT_DELAY:-3}"

cd "$ENGINE_ROOT"
ensure_packages "${ENGINE_PACKAGES[@]}" "${SCREENSHOT_PACKAGES[@]}"
build="${ENGINE_BUILD_DIR:-$ENGINE_ROOT/build}"
[ -f "$build/build.ninja" ] || cmake -S "$ENGINE_ROOT" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target gameclient pkgtool sample_packages -j "$(build_jobs)" >/dev/null
pack_game_assets "$game" "$build"

if [ -n "${DISPLAY:-}" ]; then
  capture "$game" "$out" "$delay" "$build/bin/gameclient"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" "$ENGINE_ROOT/scripts/screenshot.sh" --capture "$game" "$out" "$delay" \
    "$build/bin/gameclient"
fi
echo "$out"
