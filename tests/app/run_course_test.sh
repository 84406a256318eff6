#!/usr/bin/env bash
# Checks (app.run_brings_course in the test command) that the targets
# scripts/run builds bring the course the program starts into: the node of the
# sample course's menu must be in their build graph, or a fresh clone's
# scripts/run builds a program that finds no course. The test command builds
# everything, so no other test sees the difference.
#   tests/app/run_course_test.sh <scripts/run> <ninja> <build folder>
set -uo pipefail
run=$1
ninja=$2
build=$3
menu=src/app/course/Data/Main.gmf

# scripts/run names its targets on one line, targets="a b".
line=$(grep -E '^targets="[^"]*"$' "$run")
targets=${line#targets=\"}
targets=${targets%\"}
if [ -z "$targets" ]; then
  echo "run-course test: $run names no targets on a line targets=\"...\""
  exit 1
fi

failures=0
for target in $targets; do
  if ! graph=$("$ninja" -C "$build" -t graph "$target" 2>&1); then
    echo "run-course test: ninja knows no target $target: $graph"
    failures=$((failures + 1))
  elif ! grep -qF "[label=\"$menu\"]" <<<"$graph"; then
    echo "run-course test: building $target (scripts/run) does not write $menu, so the program it starts finds no course"
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] && echo "run-course test: scripts/run's targets ($targets) write the course"
exit $((failures > 0))
