#!/usr/bin/env bash
# Fails when a room of src/ includes a header of a room above it.
#
#   scripts/check_layers.sh [SOURCE_ROOT]   (default: this checkout)
#
# Rooms form layers: a room may include its own headers and those of the rooms
# listed for it below, nothing else. Headers are included by bare name, so a
# header name may exist in one room only.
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

if [ $status -eq 0 ]; then
  echo "check_layers: every room includes only itself and the rooms below it"
fi
exit $status
