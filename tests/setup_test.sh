#!/usr/bin/env bash
# The set-up command with stand-ins for the package tools, cmake and ctest: what it builds
# where, what it tells a user it cannot help, and what it reports of the test runs.
# Usage: setup_test.sh SETUP
set -euo pipefail
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Only these commands exist for the set-up command: no sudo, no apt, no real build.
stubs=$work/bin
mkdir -p "$stubs" "$work/project"
for tool in bash dirname grep tee tail nproc cat chmod mkdir; do
  ln -s "$(command -v "$tool")" "$stubs/$tool"
done
stub() {  # stub NAME BODY: a command that logs its arguments, then runs BODY
  printf '#!%s\necho "%s $*" >> "$STUB_LOG"\n%s\n' "$(command -v bash)" "$1" "$2" > "$stubs/$1"
  chmod +x "$stubs/$1"
}
# Every package counts as installed, except those named in MISSING.
stub dpkg-query 'for m in $MISSING; do [ "${*: -1}" != "$m" ] || exit 1; done; echo "install ok installed"'
stub id 'echo "${FAKE_UID:-0}"'
stub apt-get ''
# A build leaves a program that says it started.
stub cmake 'if [ "$1" = --build ]; then mkdir -p "$2/ui"; printf "#!/bin/sh\necho started\n" > "$2/ui/vantrel"; chmod +x "$2/ui/vantrel"; fi'
# A pass reports its tests; with SKIPS set, two of them skipped for one reason and one for
# another, as ctest reports skips and its JUnit report (named after --output-junit) holds
# GoogleTest's reasons.
stub ctest 'echo "100% tests passed, 0 tests failed out of 7"
if [ -n "${SKIPS:-}" ]; then
  printf "a.cpp:1: Skipped\nneeds root to mount\n\nb.cpp:2: Skipped\nneeds root to mount\nc.cpp:3: Skipped\nno ACLs here\n" > "$4"
  printf "The following tests did not run:\n\t1 - a (Skipped)\n\t2 - b (Skipped)\n\t3 - c (Skipped)\n"
fi
exit "${CTEST_STATUS:-0}"'
cp "$setup" "$work/project/setup"
mkdir "$work/project/packaging"
printf '#!%s\necho "check-package $*" >> "$STUB_LOG"\n' "$(command -v bash)" > "$work/project/packaging/check-package"
chmod +x "$work/project/packaging/check-package"

run_setup() {  # run_setup ARGS...: sets status, out, err, calls
  : > "$work/log"
  status=0
  env -i PATH="$stubs" STUB_LOG="$work/log" MISSING="${MISSING:-}" FAKE_UID="${FAKE_UID:-0}" \
      CTEST_STATUS="${CTEST_STATUS:-0}" SKIPS="${SKIPS:-}" \
      "$stubs/bash" "$work/project/setup" "$@" >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out"); err=$(cat "$work/err"); calls=$(cat "$work/log")
}
expect_status() { [ "$status" -eq "$1" ] || fail "$2: exit status $status, expected $1"; }
expect_call() {  # expect_call PATTERN WHAT: some logged call matches the extended regex
  grep -Eq -- "$1" <<<"$calls" || fail "$2: no call matches '$1'"$'\n'"$calls"
}

usage="usage: ./setup run | ./setup test"
for args in "" "run extra" "test extra" "install"; do
  # shellcheck disable=SC2086
  run_setup $args
  expect_status 2 "setup $args"
  [ "$err" = "$usage" ] || fail "setup $args: printed '$err', expected the usage line"
  [ -z "$calls" ] || fail "setup $args: ran commands before rejecting its arguments"
done

MISSING="libpng-dev cmake" FAKE_UID=1000 run_setup run
expect_status 1 "a user without root or sudo"
grep -q "libpng-dev" <<<"$err" && grep -q "cmake" <<<"$err" \
  || fail "a user without root or sudo is not told which packages are missing: $err"
grep -q "root or sudo" <<<"$err" || fail "a user without root or sudo is not told why: $err"
! grep -q "^apt-get" <<<"$calls" || fail "apt-get ran for a user without root or sudo"
# A minimal root has empty package lists: the hint updates them before it installs.
grep -A1 -x '  apt-get update' <<<"$err" | grep -q '^  apt-get install .*libpng-dev' \
  || fail "a user without root or sudo is not told to update the package lists first: $err"

run_setup run
expect_status 0 "setup run"
[ "$out" = started ] || fail "setup run did not start the program it built: $out"
expect_call '^cmake -S \. -B build-run .*-DVANTREL_BUILD_TESTS=OFF' "setup run builds without tests"
expect_call '^cmake -S \. -B build-run .*-DVANTREL_SANITIZE=OFF' "setup run builds without sanitizers"
! grep -Eq "^(ctest|check-package)" <<<"$calls" || fail "setup run ran tests"

run_setup test
expect_status 0 "setup test"
expect_call '^cmake -S \. -B build .*-DCMAKE_BUILD_TYPE=Release .*-DVANTREL_SANITIZE=OFF .*-DVANTREL_BUILD_TESTS=ON' \
  "the release pass sets its options"
expect_call '^cmake -S \. -B build-sanitize .*-DVANTREL_SANITIZE=ON .*-DVANTREL_BUILD_TESTS=ON' \
  "the sanitizer pass sets its options"
for dir in build build-sanitize; do
  expect_call "^ctest --test-dir $dir .*--no-tests=error" "the pass in $dir fails when it finds no test"
done
expect_call '^check-package build-package$' "setup test builds and checks the Debian package"
grep -q "^== release" <<<"$out" || fail "the release pass is not labelled"
grep -q "^== AddressSanitizer and UndefinedBehaviorSanitizer" <<<"$out" \
  || fail "the sanitizer pass is not labelled"
expected_end="release: 100% tests passed, 0 tests failed out of 7; none skipped; built and run in M min SS s
AddressSanitizer and UndefinedBehaviorSanitizer: 100% tests passed, 0 tests failed out of 7; none skipped; built and run in M min SS s
Debian package: built, complete and lintian-clean; in M min SS s"
# Each line ends with how long its pass took, which varies: compared without the figures.
ends() { tail -n 3 <<<"$out" | sed -E 's/[0-9]+ min [0-9]{2} s$/M min SS s/'; }
[ "$(ends)" = "$expected_end" ] || fail "setup test does not end with a line per run:"$'\n'"$out"

# ctest counts a skipped test as passed: each pass's line says how many were skipped, and why.
SKIPS=1 run_setup test
expect_status 0 "setup test with skipped tests"
expected_end="release: 100% tests passed, 0 tests failed out of 7; 3 skipped (2 as \"needs root to mount\", 1 as \"no ACLs here\"); built and run in M min SS s
AddressSanitizer and UndefinedBehaviorSanitizer: 100% tests passed, 0 tests failed out of 7; 3 skipped (2 as \"needs root to mount\", 1 as \"no ACLs here\"); built and run in M min SS s
Debian package: built, complete and lintian-clean; in M min SS s"
[ "$(ends)" = "$expected_end" ] || fail "setup test does not say what each pass skipped:"$'\n'"$out"

CTEST_STATUS=8 run_setup test
[ "$status" -ne 0 ] || fail "setup test exited 0 although the tests failed"
! grep -Eq "build-sanitize|check-package" <<<"$calls" || fail "setup test went on after the release pass failed"

[ "$failures" -eq 0 ] || exit 1
echo "setup: all cases passed"
