#!/usr/bin/env bash
# Checks scripts/time-run (app.time_run in the test command): a limit that is
# no number is refused at once, and with a limit of 0 s the first timed run is
# over it, so the script must measure that run to the window's first painted
# frame, say so and fail (ending the run there, so that this stays quick).
# The script's own build step finds build/ up to date after the test
# command's build.
#   tests/app/time_run_test.sh <scripts/time-run>
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "time-run test: $*"
  failures=$((failures + 1))
}

MIRELO_RUN_LIMIT=soon "$script" >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 2 ] || fail "MIRELO_RUN_LIMIT=soon ended with status $status, not 2"
grep -q "MIRELO_RUN_LIMIT is a number of seconds" "$work/err" || fail "MIRELO_RUN_LIMIT=soon: $(cat "$work/err")"

MIRELO_RUN_LIMIT=0 "$script" >"$work/out" 2>"$work/err"
status=$?
if [ $status -eq 0 ]; then
  fail "a limit of 0 s passed"
elif ! grep -qE '^run 1: [0-9]+\.[0-9]{2} s to the first painted frame$' "$work/err" ||
  ! grep -qE "^time-run: run 1 took [0-9]+\.[0-9]{2} s to the first painted frame, over the limit of 0 s$" "$work/err"; then
  fail "a limit of 0 s failed (status $status) without measuring the first run against it:"$'\n'"$(cat "$work/out" "$work/err")"
fi

[ $failures -eq 0 ] && echo "time-run test: every check answered as it should"
exit $((failures > 0))
