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

make_tree
printf '#pragma once\n' > "$tmp/src/Glimmet/src/ui/GlimmetUIProperty.h"
printf '#include "GlimmetUIProperty.h"\n#include "GlimmetVisual.h"\n' > "$tmp/src/Glimmet/src/ui/GlimmetUIProperty.cpp"
expect 1 "an include from the tables floor of ui/ into its visual fails"
grep -q "ui/GlimmetUIProperty.cpp:2: floor tables of ui includes GlimmetVisual.h of floor visual, a floor above it" "$tmp/out" || { cat "$tmp/out"; exit 1; }

make_tree
printf '#pragma once\n' > "$tmp/src/Glimmet/src/ui/GlimmetUISystem.h"
printf '#include "GlimmetVisual.h"\n#include "GlimmetUISystem.h"\n' > "$tmp/src/Glimmet/src/ui/GlimmetVisual.cpp"
expect 1 "an include from the visual of ui/ into its system fails"
grep -q "ui/GlimmetVisual.cpp:2: floor visual of ui includes GlimmetUISystem.h of floor system, a floor above it" "$tmp/out" || { cat "$tmp/out"; exit 1; }

# A circle inside one floor: two elements, then two tables.
make_tree
printf '#pragma once\n#include "GlimmetDesktop.h"\n' > "$tmp/src/Glimmet/src/ui/GlimmetUIControl.h"
printf '#pragma once\n' > "$tmp/src/Glimmet/src/ui/GlimmetDesktop.h"
expect 0 "two elements, one including the other, pass"
printf '#include "GlimmetDesktop.h"\n#include "GlimmetUIControl.h"\n' > "$tmp/src/Glimmet/src/ui/GlimmetDesktop.cpp"
expect 1 "a circle of includes among the elements of ui/ fails"
grep -q "the files of ui form a circle of includes" "$tmp/out" || { cat "$tmp/out"; exit 1; }
make_tree
printf '#pragma once\n#include "GlimmetUIEvent.h"\n' > "$tmp/src/Glimmet/src/ui/GlimmetUIProperty.h"
printf '#pragma once\n#include "GlimmetUIProperty.h"\n' > "$tmp/src/Glimmet/src/ui/GlimmetUIEvent.h"
expect 1 "a circle of includes in the tables floor of ui/ fails"
grep -q "the files of ui form a circle of includes" "$tmp/out" || { cat "$tmp/out"; exit 1; }

# A hook: ui/ declares and calls what controls/ defines. Seen though no
# include runs up; a known hook's name passes.
hook_tree() {  # hook_tree <function name>
  make_tree
  mkdir -p "$tmp/src/Glimmet/src/controls"
  printf '#pragma once\nnamespace Glimmet {\nclass Desktop;\nvoid %s(Desktop& desktop);\n}\n' "$1" \
    > "$tmp/src/Glimmet/src/ui/GlimmetDesktop.h"
  printf '#include "GlimmetDesktop.h"\nnamespace Glimmet {\nvoid %s(Desktop& desktop) {\n  (void)desktop;\n}\n}\n' "$1" \
    > "$tmp/src/Glimmet/src/controls/GlimmetTooltip.cpp"
}
hook_tree AddDesktopTooltipMembers
expect 1 "a function ui/ declares and controls/ defines fails"
grep -q "controls/GlimmetTooltip.cpp:3: controls defines AddDesktopTooltipMembers, which src/Glimmet/src/ui/GlimmetDesktop.h:4 declares below it" "$tmp/out" || { cat "$tmp/out"; exit 1; }
hook_tree RegisterControlClasses
expect 0 "a known hook passes"

make_tree
mkdir -p "$tmp/src/Glimmet/src/controls"
printf '#pragma once\nnamespace Glimmet {\nclass Desktop;\nvoid AddDesktopTooltipMembers(Desktop& desktop,\n                              int more);\n}\n' \
  > "$tmp/src/Glimmet/src/ui/GlimmetDesktop.h"
printf '#include "GlimmetDesktop.h"\nnamespace Glimmet {\nvoid AddDesktopTooltipMembers(Desktop&, int) {}\n}\n' \
  > "$tmp/src/Glimmet/src/controls/GlimmetTooltip.cpp"
expect 1 "a hook declared over two lines and defined in one fails"
grep -q "controls/GlimmetTooltip.cpp:3: controls defines AddDesktopTooltipMembers, which src/Glimmet/src/ui/GlimmetDesktop.h:4 declares below it" "$tmp/out" || { cat "$tmp/out"; exit 1; }

# A member the same: the class stands in ui/, the definition in controls/.
member_tree() {  # member_tree <member name>
  make_tree
  mkdir -p "$tmp/src/Glimmet/src/controls"
  printf '#pragma once\nnamespace Glimmet {\nclass Desktop : public UIControl {\n  bool %s() const;\n};\n}\n' "$1" \
    > "$tmp/src/Glimmet/src/ui/GlimmetDesktop.h"
  printf '#include "GlimmetDesktop.h"\nnamespace Glimmet {\nbool Desktop::%s() const {\n  return true;\n}\n}\n' "$1" \
    > "$tmp/src/Glimmet/src/controls/GlimmetTooltip.cpp"
}
member_tree OpenAsTooltip
expect 1 "a member of a class of ui/ defined in controls/ fails"
grep -q "controls/GlimmetTooltip.cpp:3: controls defines Desktop::OpenAsTooltip, a member of Desktop, which src/Glimmet/src/ui/GlimmetDesktop.h declares below it" "$tmp/out" || { cat "$tmp/out"; exit 1; }
member_tree GetSimpleTooltip
expect 0 "a known member hook passes"

# Between rooms the same: the core declares what the graphics room defines.
# A helper of the same name in an unnamed namespace is no definition of it.
make_tree
printf '#pragma once\nvoid OpenEverything();\n' > "$tmp/src/CorvaneCore/CorvaneMath.h"
printf '#include "GlimmetVisual.h"\nnamespace {\nvoid OpenEverything() {\n}\n}  // namespace\n' \
  > "$tmp/src/Glimmet/src/ui/GlimmetVisual.cpp"
expect 0 "a helper in an unnamed namespace is no hook"
printf '#include "GlimmetVisual.h"\nvoid OpenEverything() {\n}\n' > "$tmp/src/Glimmet/src/ui/GlimmetVisual.cpp"
expect 1 "a function the core declares and the graphics room defines fails"
grep -q "ui/GlimmetVisual.cpp:2: Glimmet defines OpenEverything, which src/CorvaneCore/CorvaneMath.h:2 declares below it" "$tmp/out" || { cat "$tmp/out"; exit 1; }
