#!/usr/bin/env bash
# Plays Crystal Caverns headless with scripted input to its high-score
# table and checks the table the game stored: the name typed into it and
# the score, decoded here from the registry store independently of the
# runner. A second game played the same way enters below the first.
set -euo pipefail
vpack=$1 vrun=$2 game=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$vpack" build "$game" -o "$work/caverns"
game_id=$(sed -n 's/.*"game_id": *\([0-9]*\).*/\1/p' "$game/game.json")

play() {
  (cd "$work" && XDG_CONFIG_HOME="$work/config" "$vrun" --headless --no-wait --seed 1 \
     --frames 3000 --input "$here/playthrough.input" caverns > stdout 2> stderr) || {
    echo "vrun failed"; cat "$work/stderr"; exit 1; }
  if [ -s "$work/game_errors.log" ]; then echo "game errors:"; cat "$work/game_errors.log"; exit 1; fi
  # The game ends itself after the table ("Play again?" answered No).
  grep -q '^dialog message: "Play again?" \[Yes\] \[No\] -> 3$' "$work/stderr" || {
    echo "the game did not reach its end"; cat "$work/stderr"; exit 1; }
}

# Prints "NAME SCORE" for each place stored: two capitals per element,
# offset by the element's number and the game id.
stored_table() {
  local place value
  for place in 1 2 3 4 5 6 7 8 9 10; do
    value=$(sed -n "s/^Rank$place=string://p" "$work"/config/vendrel/registry/*.ini)
    awk -v id="$game_id" -v text="$value" 'BEGIN {
      letters = "ABCDEFGHIJKLMNOP"; score = 0; name = ""
      for (i = 1; i <= length(text) / 2; i++) {
        v = 16 * (index(letters, substr(text, 2 * i - 1, 1)) - 1) + index(letters, substr(text, 2 * i, 1)) - 1
        e = ((v - i - id) % 256 + 256) % 256
        if (i <= 4) score += e * 256 ^ (i - 1)
        else if (i > 16) name = name sprintf("%c", e)
      }
      if (score >= 2 ^ 31) score -= 2 ^ 32
      printf "%s %d\n", name, score
    }'
  done
}

expect_table() {
  local actual
  actual=$(stored_table)
  if [ "$actual" != "$1" ]; then
    echo "stored table:"; echo "$actual"; echo "expected:"; echo "$1"; cat "$work/stderr"; exit 1
  fi
}

nobody_rows() { for _ in $(seq "$1"); do echo "<nobody> 0"; done; }

play
expect_table "$(echo "Ada 60"; nobody_rows 9)"
play
expect_table "$(printf 'Ada 60\nAda 60\n'; nobody_rows 8)"
echo "Crystal Caverns played to its high-score table twice; the table holds both games"
