#!/usr/bin/env bash
# Fails when the functions marked CORVANE_HOT_PATH do not lie side by side
# in a linked program: a linker that ignores the .text.hot sections (or a
# lost mark) scatters them over the whole program again, and the pointer's
# path then misses the instruction cache.
#
#   scripts/check_hot_layout.sh PROGRAM
#
# A few marked functions from several source files, the hover's ends
# included, must all fall within one window of the size of a level-one
# instruction cache and a half.
set -euo pipefail

program="$1"
window=$((48 * 1024))
# By qualified name, without the parameters: none of these is overloaded.
symbols=(
  Glimmet::Desktop::HandleMouseMove
  Glimmet::Visual::PickAmongListedChildren
  Glimmet::UIControl::SetRenderSize
  Glimmet::StackPanel::ArrangeChildren
  Glimmet::IFont::LayoutTextFromLength
  Glimmet::Tooltip::Show
)
declare -A at=()
while read -r address _ name; do
  # The cold parts the compiler splits off lie elsewhere by design.
  [[ "$name" == *"[clone"* ]] && continue
  name="${name%%(*}"
  [ -n "$name" ] && [ -z "${at[$name]:-}" ] && at[$name]=$((16#$address))
done < <(nm -C --defined-only "$program")
lo=-1
hi=0
for s in "${symbols[@]}"; do
  if [ -z "${at[$s]:-}" ]; then
    echo "check_hot_layout: $s is not in $program" >&2
    exit 1
  fi
  ((lo < 0 || at[$s] < lo)) && lo=${at[$s]}
  ((at[$s] > hi)) && hi=${at[$s]}
done
if ((hi - lo > window)); then
  echo "check_hot_layout: the marked functions span $((hi - lo)) bytes of $program (at most $window)" >&2
  exit 1
fi
echo "check_hot_layout: the marked functions span $((hi - lo)) bytes"
