#!/usr/bin/env bash
# The layering check itself: quiet on a layered tree, failing on an upward
# include, on a header name two rooms share and on a room it does not know,
# and the same for the areas of the graphics room.
set -euo pipefail
check="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

make_tree() {
  rm -rf "$tmp/src"
  mkdir -p "$tmp/src/CorvaneCore" "$tmp/src/Glimmet/src/ui" "$tmp/src/Glimmet/src/image"
  touch "$tmp/src/CorvaneCore/CMakeLists.txt" "$tmp/src/Glimmet/CMakeLists.txt"
  printf '#pragma once\n' > "$tmp/src/CorvaneCore/CorvaneMath.h"
  printf '#pragma once\n#include "CorvaneMath.h"\n' > "$tmp/src/Glimmet/src/image/GlimmetPixelFormat.h"
  printf '#pragma once\n#include "CorvaneMath.h"\n#include "GlimmetPixelFormat.h"\n' > "$tmp/src/Glimmet/src/ui/GlimmetVisual.h"
}

expect() {  # expect <0|1> <what>
  local got=0
  "$check" "$tmp" >"$tmp/out" 2>&1 || got=1
  if [ "$got" != "$1" ]; then
    echo "FAIL: $2 (exit $got)"; cat "$tmp/out"; exit 1
  fi
  echo "ok: $2"
}

make_tree
expect 0 "a layered tree passes"

make_tree
printf '#include <vector>\n#include "GlimmetVisual.h"\n' > "$tmp/src/CorvaneCore/CorvaneMath.cpp"
expect 1 "an upward include fails"
grep -q "CorvaneMath.cpp:2: CorvaneCore includes GlimmetVisual.h of Glimmet" "$tmp/out" || { cat "$tmp/out"; exit 1; }

make_tree
printf '#pragma once\n' > "$tmp/src/Glimmet/src/CorvaneMath.h"
expect 1 "a header name in two rooms fails"

make_tree
mkdir -p "$tmp/src/extras" && touch "$tmp/src/extras/CMakeLists.txt"
expect 1 "an unlisted room fails"

make_tree
printf '#include "GlimmetPixelFormat.h"\n#include "GlimmetVisual.h"\n' > "$tmp/src/Glimmet/src/image/GlimmetCodec.cpp"
expect 1 "an include from image/ into ui/ fails"
grep -q "image/GlimmetCodec.cpp:2: area image includes GlimmetVisual.h of ui, an area above it" "$tmp/out" || { cat "$tmp/out"; exit 1; }

make_tree
printf '#pragma once\n' > "$tmp/src/Glimmet/src/image/GlimmetVisual.h"
expect 1 "a header name in two areas fails"

make_tree
mkdir -p "$tmp/src/Glimmet/src/extras" && printf '#pragma once\n' > "$tmp/src/Glimmet/src/extras/GlimmetExtra.h"
expect 1 "an unlisted area fails"
