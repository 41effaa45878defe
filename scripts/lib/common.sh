# Shared by the scripts in scripts/: installs what is missing and configures
# the build trees. Source it; do not run it.

ENGINE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Everything the engine, its tests and its benchmarks need from Debian. The
# X fonts are what message boxes draw their text with (xfonts-wqy holds the
# Chinese characters); in the tests xdotool clicks and xwininfo lists the
# windows of a display.
ENGINE_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache mold
  liblua5.1-0-dev lua-cjson-dev lua-bitop-dev libboost-dev libtinyxml-dev
  zlib1g-dev libminizip-dev libfreeimage-dev libfreetype-dev libcurl4-openssl-dev
  libglew-dev libsdl2-dev libx11-dev libopenal-dev libasound2-dev libsndfile1-dev fonts-wqy-zenhei fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri xfonts-base xfonts-wqy xdotool x11-utils python3 libgtest-dev libgmock-dev libbenchmark-dev
  libmcrypt-dev locales clang libclang-rt-dev
  imagemagick python3-pil
)

# What scripts/screenshot.sh needs besides the engine's own list: ImageMagick
# takes the picture (xwininfo finds the game's window on the virtual screen).
# The tests need it too: scripts/screenshot.sh's, and reproducer games that
# photograph their own window.
SCREENSHOT_PACKAGES=(imagemagick)

# Installs, with apt-get, the packages of the list that are not installed yet.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq || true
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure_tree <folder> [cmake args...]
# A tree configured for the other compiler (gcc by default, or clang asked
# for with -DCMAKE_CXX_COMPILER=clang++) starts over: CMake cannot switch
# the compiler of a configured tree.
configure_tree() {
  local dir="$1"
  shift
  local want=gcc had arg cache="$ENGINE_ROOT/$dir/CMakeCache.txt"
  for arg in "$@"; do
    case "$arg" in -DCMAKE_CXX_COMPILER=*clang*) want=clang ;; esac
  done
  if [ -f "$cache" ]; then
    had=gcc
    grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang' "$cache" && had=clang
    [ "$had" = "$want" ] || rm -rf "${ENGINE_ROOT:?}/$dir"
  fi
  cmake -S "$ENGINE_ROOT" -B "$ENGINE_ROOT/$dir" -G Ninja "$@" >/dev/null
}

# The fuzzing tree of scripts/fuzz.sh: clang, libFuzzer coverage and
# ASan+UBSan in every room, optimised for fuzzing speed, the harnesses of
# fuzz/ and nothing else. (scripts/test.sh replays the harnesses from its
# ASan tree, which builds them too.)
configure_fuzz_tree() {
  configure_tree build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DENGINE_SANITIZE=fuzzer -DENGINE_PCH=all -DENGINE_BUILD_TESTS=OFF -DENGINE_BUILD_BENCH=OFF
}

# pack_game_assets GAME_DIR BUILD_DIR: packs GAME_DIR/assets into
# GAME_DIR/<folder name>.pkg, as the game reads them, when an asset is newer
# than the package (or there is none yet). Needs BUILD_DIR/bin/pkgtool.
pack_game_assets() {
  local game="$1" build="$2"
  [ -d "$game/assets" ] || return 0
  local package
  package="$game/$(basename "$game").pkg"
  if [ ! -f "$package" ] || [ -n "$(find "$game/assets" -newer "$package" -print -quit)" ]; then
    echo "$(basename "$0"): packing $game/assets into $package" >&2
    "$build/bin/pkgtool" pack "$game/assets" "$package" >&2
  fi
}

# Parallel jobs: ENGINE_JOBS when set (e.g. 2, to see what CI's two cores
# take), else every core.
build_jobs() {
  [ -n "${ENGINE_JOBS:-}" ] && { echo "$ENGINE_JOBS"; return; }
  nproc 2>/dev/null || echo 2
}

# A locale whose decimal separator is a comma, so the tests can show that
# number texts do not follow the process locale.
ensure_comma_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE.utf-\?8$' && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null || echo "note: could not generate de_DE.UTF-8"
}

# Sets CHILDREN_CPU to the CPU seconds (user and system) this shell's
# finished children have used so far. Call it as a plain command: the
# builtin `times` in a subshell would count only the subshell's children.
children_cpu() {
  local file
  file=$(mktemp)
  times >"$file"
  # The second line holds the children's user and system times, as 1m2.345s.
  CHILDREN_CPU=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } printf "%d", t }' "$file")
  rm -f "$file"
}
