#!/usr/bin/env bash
# The README's install section names the packages a build needs, which `./setup` installs
# too: the two lists must stay the same, and what building and checking the package needs
# must be among what `./setup test` installs, so CI runs those steps as a user would.
# Usage: install_section_test.sh README SETUP
set -euo pipefail
readme=$1
setup=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
words() { tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort; }

# setup: `packages=(...)` for every mode, `packages+=(...)` lines for the tests.
build_list=$(sed -n 's/^packages=(\(.*\))$/\1/p' "$setup" | words)
test_list=$(awk '/^ *packages\+=\(/ { on = 1 } on { print; if (/\)/) on = 0 }' "$setup" \
            | sed 's/#.*//; s/packages+=//' | tr -d '()' | tr -s ' \n' ' ' | words)
[ -n "$build_list" ] || fail "no packages=(...) line in $setup"
[ -n "$test_list" ] || fail "no packages+=(...) list in $setup"

# README: the indented `sudo apt-get install` command lines of its install section.
section=$(sed -n '/^## Installing$/,/^## /p' "$readme")
install_lines=$(sed -n 's/^    sudo apt-get install \([a-z0-9][a-z0-9 .+-]*\)$/\1/p' <<<"$section")
readme_build=$(grep -m 1 'build-essential' <<<"$install_lines" | words || true)

[ "$readme_build" = "$build_list" ] || fail "the README's build packages differ from setup's:
$(diff <(echo "$build_list") <(echo "$readme_build") || true)"
# Building the package needs file (dpkg-dev comes with build-essential); checking it, lintian.
for p in file lintian; do
  grep -qx "$p" <<<"$(words <<<"$install_lines")" || fail "the README's install section never installs $p"
done
while read -r p; do
  [ -z "$p" ] || grep -qx "$p" <<<"$build_list"$'\n'"$test_list" \
    || fail "the README asks for $p, which ./setup test does not install"
done <<<"$(words <<<"$install_lines")"
# A fresh root's package lists are empty: they are updated before the first install.
first_command=$(grep -m 1 -E '^    sudo apt-get (update|install)' <<<"$section" || true)
[ "$first_command" = "    sudo apt-get update" ] \
  || fail "the README's install section installs before it updates the package lists: $first_command"

[ "$failures" -eq 0 ] || exit 1
echo "the README's install section and setup name the same packages"
