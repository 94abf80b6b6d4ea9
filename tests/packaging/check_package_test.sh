#!/usr/bin/env bash
# packaging/check-package with stand-ins for cmake, cpack, dpkg-deb and lintian: it builds
# with Debian's hardening flags, and fails on a missing file or any lintian error, warning
# or hardening tag. The package's contents are what `cmake --install` of BUILD_DIR puts
# down, so the files the check asks for are the ones the build installs.
# Usage: check_package_test.sh CHECK_PACKAGE BUILD_DIR
set -euo pipefail
check_package=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR="$work/root" cmake --install "$build_dir" --prefix /usr >/dev/null
(cd "$work/root" && find . -type f | sed 's|^|-rw-r--r-- root/root 0 2026-12-22 21:00 |') > "$work/contents"

stubs=$work/bin
mkdir -p "$stubs"
stub() {  # stub NAME BODY: a command that logs its arguments, then runs BODY
  printf '#!%s\necho "%s $*" >> "$STUB_LOG"\n%s\n' "$(command -v bash)" "$1" "$2" > "$stubs/$1"
  chmod +x "$stubs/$1"
}
stub cmake ''
stub cpack 'touch vantrel_0.9b_amd64.deb'
stub dpkg-deb 'case "$1" in --contents) grep -v "${DROP:-^$}" "$CONTENTS" ;; --field) case "$3" in Depends) echo "libc6 (>= 2.34), libqt6widgets6 (>= 6.4.2)" ;; Recommends) echo "$RECOMMENDS" ;; esac ;; esac'
stub lintian 'printf "%s" "$LINTIAN_REPORT"; exit "$LINTIAN_STATUS"'

run_check() {  # run_check: sets status, calls
  : > "$work/log"
  status=0
  PATH="$stubs:$PATH" STUB_LOG="$work/log" CONTENTS="$work/contents" DROP="${DROP:-^$}" \
    RECOMMENDS="${RECOMMENDS-qt6-wayland}" LINTIAN_REPORT="${LINTIAN_REPORT:-}" LINTIAN_STATUS="${LINTIAN_STATUS:-0}" \
    "$check_package" "$work/build" >"$work/out" 2>&1 || status=$?
  calls=$(cat "$work/log")
}
mkdir "$work/build"

run_check
[ "$status" -eq 0 ] || fail "a complete, lintian-clean package fails the check:"$'\n'"$(cat "$work/out")"
configure=$(grep -m 1 '^cmake -S' <<<"$calls" || true)
for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wl,-z,relro -Wl,-z,now; do
  [[ " $configure " =~ [\ =]"$flag"\  ]] || fail "the package is built without $flag: $configure"
done

# One lintian report per line: what it prints, its exit status, and whether the check passes.
while IFS='|' read -r report lintian_status expected; do
  LINTIAN_REPORT=$report LINTIAN_STATUS=$lintian_status run_check
  if [ "$expected" = pass ]; then
    [ "$status" -eq 0 ] || fail "lintian '$report' failed the check"
  else
    [ "$status" -ne 0 ] || fail "lintian '$report' (status $lintian_status) passed the check"
  fi
done <<'CASES'
I: vantrel: hardening-no-bindnow [usr/bin/vantrel]|0|fail
I: vantrel: hardening-no-fortify-functions [usr/bin/vantrel]|0|fail
I: vantrel: hardening-no-relro [usr/bin/vantrel]|0|fail
W: vantrel: binary-without-manpage [usr/bin/vantrel]|2|fail
E: vantrel: no-copyright-file|2|fail
I: vantrel: binary-has-unneeded-section .comment [usr/bin/vantrel]|0|pass
CASES

for path in usr/bin/vantrel usr/share/man/man1/vantrel.1.gz; do
  DROP="\./$path\$" run_check
  [ "$status" -ne 0 ] || fail "a package without /$path passes the check"
done

RECOMMENDS="" run_check
[ "$status" -ne 0 ] || fail "a package that does not recommend qt6-wayland passes the check"

[ "$failures" -eq 0 ] || exit 1
echo "check-package: hardened build, and fails on missing files and lintian findings"
