#!/usr/bin/env bash
# Fails when a room of src/ includes a header of a room above it, or an area
# of the graphics room (src/Glimmet/src/<area>/) one of an area above it.
#
#   scripts/check_layers.sh [SOURCE_ROOT]   (default: this checkout)
#
# Rooms form layers: a room may include its own headers and those of the rooms
# listed for it below, nothing else. Headers are included by bare name, so a
# header name may exist in one room only. Inside the graphics room the areas
# form floors the same way (docs/DEVELOPING.md tells what each holds).
set -euo pipefail

root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
src="$root/src"

# room: the rooms it may include (lowest first).
declare -A allowed=(
  [CorvaneCore]=""
  [platform]="CorvaneCore"
  [bindings]="CorvaneCore"
  [Glimmet]="CorvaneCore bindings"
  [GlimmetGLESRenderer]="CorvaneCore platform bindings Glimmet"
  [AppFramework]="CorvaneCore platform bindings Glimmet GlimmetGLESRenderer"
  [shell]="CorvaneCore platform bindings Glimmet GlimmetGLESRenderer AppFramework"
)

declare -A owner=()
status=0
for dir in "$src"/*/; do
  room="$(basename "$dir")"
  if [ -f "$dir/CMakeLists.txt" ] && [ -z "${allowed[$room]+listed}" ]; then
    echo "check_layers: room $room has no place in the layers: add it to $0" >&2
    status=1
  fi
done
for room in "${!allowed[@]}"; do
  [ -d "$src/$room" ] || continue
  while IFS= read -r header; do
    name="${header##*/}"
    if [ -n "${owner[$name]:-}" ] && [ "${owner[$name]}" != "$room" ]; then
      echo "check_layers: header $name is in both ${owner[$name]} and $room" >&2
      status=1
    fi
    owner[$name]="$room"
  done < <(find "$src/$room" -name '*.h')
done

for room in "${!allowed[@]}"; do
  [ -d "$src/$room" ] || continue
  while IFS=: read -r file line text; do
    name="${text#*\"}"
    name="${name%%\"*}"
    name="${name##*/}"
    dep="${owner[$name]:-}"
    [ -z "$dep" ] || [ "$dep" = "$room" ] && continue
    case " ${allowed[$room]} " in
      *" $dep "*) ;;
      *)
        echo "check_layers: ${file#"$root"/}:$line: $room includes $name of $dep, a room above it" >&2
        status=1
        ;;
    esac
  done < <(grep -rn --include='*.h' --include='*.cpp' -E '^\s*#\s*include\s+"' "$src/$room" || true)
done

# The graphics room's areas, lowest first: an area may include its own
# headers, those of the areas below it and those of the rooms below the room.
floors=(script image render font scene ui controls spine)
areas="$src/Glimmet/src"
declare -A floor_of=() area_of=()
for i in "${!floors[@]}"; do floor_of[${floors[$i]}]=$i; done
if [ -d "$areas" ]; then
  for dir in "$areas"/*/; do
    [ -d "$dir" ] || continue
    area="$(basename "$dir")"
    if [ -z "${floor_of[$area]+listed}" ]; then
      echo "check_layers: area $area of Glimmet has no place in the floors: add it to $0" >&2
      status=1
    fi
  done
  while IFS= read -r header; do
    rel="${header#"$areas"/}"
    area="${rel%%/*}"
    [ "$area" != "$rel" ] || area=""
    name="${header##*/}"
    if [ -n "${area_of[$name]+seen}" ] && [ "${area_of[$name]}" != "$area" ]; then
      echo "check_layers: header $name is in both areas ${area_of[$name]:-(top)} and ${area:-(top)} of Glimmet" >&2
      status=1
    fi
    area_of[$name]="$area"
  done < <(find "$areas" -name '*.h')
  while IFS=: read -r file line text; do
    rel="${file#"$areas"/}"
    area="${rel%%/*}"
    [ "$area" != "$rel" ] && [ -n "${floor_of[$area]+listed}" ] || continue
    name="${text#*\"}"
    name="${name%%\"*}"
    name="${name##*/}"
    [ -n "${area_of[$name]+seen}" ] || continue
    dep="${area_of[$name]}"
    [ -n "$dep" ] && [ -n "${floor_of[$dep]+listed}" ] || continue
    if [ "${floor_of[$dep]}" -gt "${floor_of[$area]}" ]; then
      echo "check_layers: ${file#"$root"/}:$line: area $area includes $name of $dep, an area above it" >&2
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' -E '^\s*#\s*include\s+"' "$areas" || true)
fi

if [ $status -eq 0 ]; then
  echo "check_layers: every room includes only itself and the rooms below it, every area of Glimmet only itself and the areas below it"
fi
exit $status
