#!/usr/bin/env bash
# Checks scripts/bench's table (bench.targets_table in the test command):
# bench/targets names every key's target, what is measured and its reference;
# an entry without them is refused; and the table of a results file shows each
# row with its texts, a variant under its key's texts, a key without a result
# as "not run", and fails when a row is not met.
#   bench/table_selftest.sh <scripts/bench> <bench/targets>
set -uo pipefail
bench=$1
targets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "table self-test: $*"
  failures=$((failures + 1))
}

"$bench" --check "$targets" || fail "$targets has entries scripts/bench refuses"

# Entries scripts/bench must refuse, one a file.
bad_entries=(
  'startup <= 1.3  # a bare Qt window'
  'startup <= 1.3'
  'startup <= 1.3 | start-up |'
  'startup <= fast | start-up | a bare Qt window'
  'startup <= 15 s | start-up | a bare Qt window'
)
for entry in "${bad_entries[@]}"; do
  printf '# a comment\n%s\n' "$entry" >"$work/bad"
  if "$bench" --check "$work/bad" 2>"$work/err"; then
    fail "accepted \"$entry\""
  elif ! grep -q "bad:2: startup" "$work/err"; then
    fail "refused \"$entry\" without naming its line: $(cat "$work/err")"
  fi
done

cat >"$work/targets" <<'EOF'
# two keys
draw      <= 1.2   | a frame | raw QPainter
load      none     | a scene | QJsonDocument
frame     <= 15 ms | a window frame | half the frame
EOF
printf 'draw\t1.100\t1.050\t<= 1.2\tmet\ndraw@big\t1.150\t1.100\t<= 1.2\tmet\nframe\t12.345 ms\t11.000\t<= 15 ms\tmet\n' \
  >"$work/results"
table=$("$bench" --table "$work/results" "$work/targets")
[ $? -ne 0 ] || fail "a key without a result did not fail the table"
expect() {
  grep -qxF "$1" <<<"$table" || fail "no row \"$1\" in:"$'\n'"$table"
}
expect '| `draw` | a frame | raw QPainter | 1.10 (1.05) | <= 1.2 | met |'
expect '| `draw@big` | a frame (big) | raw QPainter | 1.15 (1.10) | <= 1.2 | met |'
expect '| `load` | a scene | QJsonDocument | - | none | **not run** |'
expect '| `frame` | a window frame | half the frame | 12.35 ms (11.00 ms) | <= 15 ms | met |'

printf 'load\t0.500\t0.400\tnone\tprinted\n' >>"$work/results"
"$bench" --table "$work/results" "$work/targets" >/dev/null || fail "a table of met and printed rows failed"
printf 'draw@big\t1.300\t1.100\t<= 1.2\tmissed\n' >>"$work/results"
"$bench" --table "$work/results" "$work/targets" >/dev/null && fail "a missed row did not fail the table"

[ $failures -eq 0 ] && echo "table self-test: every check answered as it should"
exit $((failures > 0))
