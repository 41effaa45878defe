#!/usr/bin/env bash
# Takes a picture of a game's window: scripts/screenshot.sh [GAME_DIR] [OUT.png]
# (defaults samples/hello and docs/<game>.png). Builds the client, packs the
# game's assets/ as run.sh does, runs the game on a virtual display until its
# window shows that it has drawn (the frame rate in the title, after a second
# of frames; at most two minutes), lets it run SCREENSHOT_DELAY seconds more
# (default 2), saves the window's picture and ends the game. The environment
# reaches the game: HELLO_PAGE=<name> scripts/screenshot.sh takes a page of
# the sample game.
#
# Nobody can click a message box here: ENGINE_NO_MESSAGE_BOX is set, so a
# game that fails ends with its error on standard error, and the script
# exits with the game's status (non-zero) and takes no picture.
set -euo pipefail

# Runs inside the virtual display: the game, then the picture of its window,
# then the game ends.
capture() {
  local game="$1" out="$2" delay="$3" client="$4"
  cd "$game"
  ENGINE_NO_MESSAGE_BOX=1 "$client" &
  local pid=$!
  # A loaded machine may take many seconds to start the game, and its window
  # is there before main.lua has run: wait for the title the client gives
  # the window once it has drawn for a second.
  local window="" limit=$((SECONDS + 120))
  while :; do
    game_ended "$pid" && return "$ENDED"
    window=$(xwininfo -root -children | awk '/^ +0x[0-9a-f]+ "[^"]*fps:[0-9]+"/ {print $1; exit}' || true)
    [ -n "$window" ] && [[ "$(xwininfo -id "$window" 2>/dev/null || true)" == *"Map State: IsViewable"* ]] && break
    if [ "$SECONDS" -ge "$limit" ]; then
      echo "screenshot.sh: the game's window showed no frame rate within two minutes (it shows one after a second of frames)" >&2
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      return 1
    fi
    sleep 0.1
  done
  sleep "$delay"
  game_ended "$pid" && return "$ENDED"
  local status=0
  import -window "$window" "$out" || status=1
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  return "$status"
}

# True when the game has ended before its picture: an error (its lines are
# on standard error), or a game that ends by itself. ENDED is then the
# status to leave with: the game's, or 1 when it ended with 0.
game_ended() {
  kill -0 "$1" 2>/dev/null && return 1
  local ended=0
  wait "$1" || ended=$?
  echo "screenshot.sh: the game ended (status $ended) before the picture" >&2
  ENDED=$ended
  [ "$ended" -ne 0 ] || ENDED=1
  return 0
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
delay="${SCREENSHOT_DELAY:-2}"

cd "$ENGINE_ROOT"
ensure_packages "${ENGINE_PACKAGES[@]}" "${SCREENSHOT_PACKAGES[@]}"
build="${ENGINE_BUILD_DIR:-$ENGINE_ROOT/build}"
[ -f "$build/build.ninja" ] || cmake -S "$ENGINE_ROOT" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target gameclient pkgtool sample_packages -j "$(build_jobs)" >/dev/null
pack_game_assets "$game" "$build"

if [ -n "${DISPLAY:-}" ]; then
  capture "$game" "$out" "$delay" "$build/bin/gameclient"
else
  # -noreset: the server would otherwise start over whenever its last client
  # leaves (an xwininfo of the wait, the game that failed) and signal
  # xvfb-run each time; a signal that lands while xvfb-run removes its
  # temporary folder makes it fail with status 5 in place of the game's.
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$ENGINE_ROOT/scripts/screenshot.sh" --capture "$game" "$out" "$delay" \
    "$build/bin/gameclient"
fi
echo "$out"
