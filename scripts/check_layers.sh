#!/usr/bin/env bash
# Fails when a room of src/ includes a header of a room above it, an area of
# the graphics room (src/Glimmet/src/<area>/) one of an area above it, or a
# floor of the user interface area (ui/) one of a floor above it; when the
# files of ui/ include one another in a circle; and when a room, area or
# floor defines a function that one below it declares and calls (a
# link-time hook: a call up that no include shows), but for the known hooks
# listed below.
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
tmp_err="$(mktemp)"
trap 'rm -f "$tmp_err" "$tmp_err.top"' EXIT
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
# The user interface area's floors, lowest first, by file (a header and its
# source share their name's floor):
# - tables: what every element stands on and that stands on no element
#   (events, properties, the catalogue, the class registry, styles as
#   read, and UIServices, what the elements ask of the running interface);
# - resources: the values and their texts, brushes, storyboards and the
#   instances that play them, the resource files' reader;
# - visual: Visual and the index of its children's pick reaches;
# - elements: the controls' base and the interface's own controls (the
#   desktop, the cursor, user controls), styles as worn, data exchange,
#   every file not named in another floor;
# - system: the control manager and the interface system on top;
# - scripts: the area's Register files.
# No file of ui/ includes one of a floor above its own, and the includes
# between its files, each floor's included, form no circle.
ui_floors=(tables resources visual elements system scripts)
ui_tables="GlimmetUIEnums GlimmetDelegateList GlimmetUIProperty GlimmetUIEvent GlimmetScriptedHandlers
  GlimmetUICatalogue GlimmetUIClassRegistry GlimmetKeySpline GlimmetTouch GlimmetUIDocument GlimmetStyle
  GlimmetStyleManager GlimmetUIServices"
ui_resources="GlimmetConverter GlimmetUIValue GlimmetBrush GlimmetCenterStretchBrush GlimmetNineGridTextureBrush
  GlimmetNamedColors GlimmetStoryboard GlimmetStoryboardInstance GlimmetUIResourceManager"
ui_visual="GlimmetVisual GlimmetPickGrid"
ui_system="GlimmetControlManager GlimmetUISystem"
ui_tables=" $(echo $ui_tables) "
ui_resources=" $(echo $ui_resources) "
ui_visual=" $(echo $ui_visual) "
ui_system=" $(echo $ui_system) "
ui_floor() {  # ui_floor <file name>: sets uf to the index of its floor in ui_floors
  local stem="${1%.*}"
  case "$ui_tables" in *" $stem "*) uf=0; return ;; esac
  case "$ui_resources" in *" $stem "*) uf=1; return ;; esac
  case "$ui_visual" in *" $stem "*) uf=2; return ;; esac
  case "$ui_system" in *" $stem "*) uf=4; return ;; esac
  case "$stem" in Register*) uf=5 ;; *) uf=3 ;; esac
}
# Functions that a floor declares and calls and a floor above it defines, on
# purpose: the start of everything the floor below cannot name.
declare -A known_hooks=(
  [RegisterEngineBindings]="the script machine opens every binding through the registration spine"
  [RegisterControlClasses]="the control manager registers the controls' classes from the spine's table of controls"
  [LuaScriptVM::ExecuteScriptedEventHandler]="the script machine's calls of event handlers take the interface's event arguments"
  [LuaScriptVM::ExecuteScriptedPropertyHandler]="the script machine's calls of property handlers take the interface's property sets"
  [UISystem::GetSelectedRadioButton]="the radio groups the system offers scripts live with the radio buttons"
  [UISystem::SetRadioButtonState]="the radio groups the system offers scripts live with the radio buttons"
  [Desktop::GetSimpleTooltip]="the desktop's simple tooltip is a control of the tooltip family"
)
areas="$src/Glimmet/src"
declare -A floor_of=() area_of=()
for i in "${!floors[@]}"; do floor_of[${floors[$i]}]=$i; done
# level <path of a file of an area>: sets lv to its height (area floor, then
# ui floor).
level() {
  local rel="${1#"$areas"/}"
  local area="${rel%%/*}"
  lv=$((${floor_of[$area]:-0} * 10))
  if [ "$area" = ui ]; then ui_floor "${1##*/}"; lv=$((lv + uf)); fi
}
where() {  # where <path>: its area, and its floor inside ui/
  local rel="${1#"$areas"/}"
  local area="${rel%%/*}"
  if [ "$area" = ui ]; then ui_floor "${1##*/}"; echo "ui (${ui_floors[$uf]})"; else echo "$area"; fi
}
if [ -d "$areas" ]; then
  for dir in "$areas"/*/; do
    [ -d "$dir" ] || continue
    area="$(basename "$dir")"
    if [ -z "${floor_of[$area]+listed}" ]; then
      echo "check_layers: area $area of Glimmet has no place in the floors: add it to $0" >&2
      status=1
    fi
  done
  declare -A header_path=()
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
    header_path[$name]="$header"
  done < <(find "$areas" -name '*.h')
  ui_edges=""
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
    elif [ "$area" = ui ] && [ "$dep" = ui ]; then
      ui_floor "${file##*/}"
      from=$uf
      ui_floor "$name"
      to=$uf
      if [ "$to" -gt "$from" ]; then
        echo "check_layers: ${file#"$root"/}:$line: floor ${ui_floors[$from]} of ui includes $name of floor ${ui_floors[$to]}, a floor above it" >&2
        status=1
      fi
      # A circle among the files, inside one floor, would tie it in a knot.
      stem="${file##*/}"
      [ "${name%.*}" != "${stem%.*}" ] && ui_edges+="${name%.*} ${stem%.*}"$'\n'
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' -E '^\s*#\s*include\s+"' "$areas" || true)
  if [ -n "$ui_edges" ] && ! printf '%s' "$ui_edges" | tsort >/dev/null 2>"$tmp_err"; then
    echo "check_layers: the files of ui form a circle of includes: $(grep -v 'input contains a loop' "$tmp_err" | sed 's/^tsort: //' | tr '\n' ' ')" >&2
    status=1
  fi
fi

# Link-time hooks. A function declared at a file's top level (a free
# function outside an unnamed namespace, not static: its declaration starts
# a line and ends with ";") is called where it is declared; the source that
# defines it (a top-level declaration that opens its body) should stand in
# the same room or one the declaring room may include, and inside the
# graphics room on the same floor or one below. A declaration over several
# lines is read as one.
top_level() {  # top_level <file>...: "file:line:text" of each top-level declaration
  awk '
    FNR == 1 { text = ""; unnamed = 0 }
    /^namespace \{/ { unnamed = 1 }
    unnamed && /^}  \/\/ namespace$/ { unnamed = 0 }
    !unnamed && text == "" && /^[A-Za-z_]/ && index($0, "(") { text = $0; at = FNR }
    text != "" && FNR > at { line = $0; sub(/^[ \t]+/, " ", line); text = text line }
    text != "" {
      probe = text
      if (gsub(/\(/, "", probe) <= gsub(/\)/, "", probe) || FNR - at > 8) {
        print FILENAME ":" at ":" text
        text = ""
      }
    }' "$@"
}
room_of() {  # room_of <path>: sets rm to its room
  rm="${1#"$src"/}"
  rm="${rm%%/*}"
}
# calls_up <declaring file> <defining file>: whether the definition stands
# above the declaration.
calls_up() {
  room_of "$1"
  local from="$rm"
  room_of "$2"
  local to="$rm"
  if [ "$from" != "$to" ]; then
    case " ${allowed[$from]:-} " in *" $to "*) return 1 ;; *) return 0 ;; esac
  fi
  [ "$from" = Glimmet ] || return 1
  level "$1"
  local low=$lv
  level "$2"
  [ "$lv" -gt "$low" ]
}
name='[A-Za-z_][A-Za-z0-9_]*'
head="^[^:]*:[0-9]+:[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&]$name\\("
not_functions=':[0-9]+:(return|using|typedef|friend|template|class|struct|enum|namespace|static_assert|static|inline)\b'
mapfile -t sources < <(find "$src" -name '*.h' -o -name '*.cpp')
top_level "${sources[@]}" >"$tmp_err.top"
declare -A declared_at=()
while IFS=: read -r file line text; do
  fn="${text%%(*}"
  fn="${fn##*[ *&]}"
  declared_at[$fn]+="$file:$line"$'\n'
done < <(grep -E "$head[^;{}=]*\\)( const)?;" "$tmp_err.top" | grep -vE "$not_functions" || true)
# hook_found <defining file> <line> <what> <declaring file> <advice>: reports
# a hook that calls up, placed by room (or area and floor within Glimmet).
hook_found() {
  room_of "$4"
  local place="$rm"
  room_of "$1"
  if [ "$place" = "$rm" ]; then place="$(where "$1")"; else place="$rm"; fi
  echo "check_layers: ${1#"$root"/}:$2: $place defines $3, which ${4#"$root"/} declares below it: a hook that calls up ($5, or list it in $0)" >&2
  status=1
}
while IFS=: read -r file line text; do
  fn="${text%%(*}"
  fn="${fn##*[ *&]}"
  [ -n "${declared_at[$fn]+seen}" ] && [ -z "${known_hooks[$fn]+known}" ] || continue
  while IFS= read -r declaration; do
    [ -n "$declaration" ] && calls_up "${declaration%:*}" "$file" || continue
    hook_found "$file" "$line" "$fn" "$declaration" "define it where it is declared"
    break
  done <<<"${declared_at[$fn]}"
done < <(grep -E "^[^:]*\\.cpp:[0-9]+:" "$tmp_err.top" | grep -E "$head[^;{]*\\)[^;{]*\\{" |
         grep -vE "$not_functions" || true)

# The same for a member function: a class declared in one place and a
# member of it defined in a source above it (a file that has the class's
# header beside it defines members of its own class, whatever it is
# named).
declare -A class_headers=()
while IFS=: read -r header line text; do
  cls="${text#* }"
  cls="${cls%%[ :{]*}"
  class_headers[$cls]+="$header"$'\n'
done < <(grep -rnE --include='*.h' '^(class|struct) +[A-Z][A-Za-z0-9_]*( +final)? *(:|\{)' "$src" || true)
while IFS=: read -r file line text; do
  head_text="${text%%(*}"
  member="${head_text##*[ *&]}"
  [[ "$member" =~ ^([A-Za-z_][A-Za-z0-9_]*)::(~?[A-Za-z_][A-Za-z0-9_]*)$ ]] || continue
  cls="${BASH_REMATCH[1]}"
  [ -n "${class_headers[$cls]+seen}" ] && [ -z "${known_hooks[$member]+known}" ] || continue
  own=""
  while IFS= read -r header; do
    [ -n "$header" ] && [ "${header%/*}" = "${file%/*}" ] && own=1
  done <<<"${class_headers[$cls]}"
  [ -z "$own" ] || continue
  while IFS= read -r header; do
    [ -n "$header" ] || continue
    grep -qE "^\s*#\s*include\s+\"([^\"]*/)?${header##*/}\"" "$file" || continue
    calls_up "$header" "$file" || continue
    hook_found "$file" "$line" "$member, a member of $cls" "$header" "define it beside its class"
    break
  done <<<"${class_headers[$cls]}"
done < <(grep -E "^[^:]*\.cpp:[0-9]+:" "$tmp_err.top" | grep -E "^[^:]*:[0-9]+:[A-Za-z_][A-Za-z0-9_:<>,*& ]*::~?[A-Za-z_][A-Za-z0-9_]*\([^;{]*\)[^;{]*\{" |
         grep -vE "$not_functions" || true)

if [ $status -eq 0 ]; then
  echo "check_layers: every room includes only itself and the rooms below it, every area of Glimmet and every floor of its ui/ only itself and those below it, with no circle among the files of ui/, and no hook calls up but the known ones"
fi
exit $status
