#!/usr/bin/env bash
# The committed PNGs of the application icon are what ui/icons/render-application-icon makes
# of the SVG today: a change to the drawing cannot leave one size behind.
# Usage: icon_rendering_test.sh ICONS_DIR
set -euo pipefail
icons=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$icons/render-application-icon" "$work"
status=0
for rendered in "$work"/*.png; do
  cmp -s "$rendered" "$icons/$(basename "$rendered")" \
    || { echo "FAIL: $(basename "$rendered") differs from its rendering of vantrel.svg" >&2; status=1; }
done
[ "$(ls "$work" | wc -l)" -eq 7 ] || { echo "FAIL: not seven sizes rendered" >&2; status=1; }
[ $status -eq 0 ] && echo "the seven PNGs are the SVG's rendering"
exit $status
