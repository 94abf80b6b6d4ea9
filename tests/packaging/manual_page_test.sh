#!/usr/bin/env bash
# The manual page renders without a warning from groff and documents what a user looks up:
# the tools, the views, every shortcut with what it does, and every file type with what it
# holds. Usage: manual_page_test.sh MANUAL_PAGE
set -euo pipefail
page=$1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns about the manual page:"$'\n'"$warnings"

# Plain text, 80 columns, as a terminal shows it; the spaces of justified lines squeezed.
text=$(groff -man -Tutf8 -rLL=80n -P-cbou "$page" 2>/dev/null | tr -s ' ')

# One pattern a line (extended regular expression) that the rendered page must match.
while read -r pattern; do
  grep -Eq -- "$pattern" <<<"$text" || fail "the manual page has no line matching '$pattern'"
done <<'PATTERNS'
^TOOLS$
^ Pen The left button paints
^ Pick Color$
^ Line A first left click sets the start
^ Circle A first left click sets the centre
^ Fill The left button fills
^ Undo Takes back the last line, circle or fill
^VIEWS$
^ vtl each cell as one flat colour
^ ZX the real Spectrum chequer
^ Grid lines between the cells
^SHORTCUTS$
^ Ctrl\+N New
^ Ctrl\+O Open
^ Ctrl\+S Save
^ Ctrl\+Z Undo
^ Ctrl\+Q Quit at once, without a question and without saving
^FILES$
^ \.vtl 768 bytes, one palette index
^ \.atr the 768 Spectrum attribute bytes
^ \.scr a complete 6912
^ \.tap a self.loading Spectrum tape
^ \.bmp, \.png$
^ a 512 × 384 image of the current view
other hard links
symbolic link stays a link
^ Nothing is kept between runs
named in one line on standard error and ignored
^REPORTING BUGS$
https://github\.com/vantrel/vantrel/issues
^SEE ALSO$
changelog\.gz
PATTERNS

[ "$failures" -eq 0 ] || exit 1
echo "the manual page renders cleanly and documents tools, views, shortcuts and file types"
