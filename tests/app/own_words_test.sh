#!/usr/bin/env bash
# Checks (app.own_words in the test command) that the program, its tools and
# its documents describe what Mirelo does in its own words: none of them
# speaks of an "original" program, library or module to explain itself.
#   tests/app/own_words_test.sh <source folder>
set -uo pipefail
cd "$1" || exit 1
hits=$(grep -rIniw -E "original(s|'s)?" src tools docs README.md)
if [ -n "$hits" ]; then
  echo "These lines explain the program by an \"original\"; say what it does instead:"
  echo "$hits"
  exit 1
fi
