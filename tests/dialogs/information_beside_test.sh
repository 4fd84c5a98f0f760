#!/usr/bin/env bash
# Under an X server of its own: a game whose information page is not modal
# shows it in a window of its own beside the game window, and goes on
# running (to its step 90) while the window is open.
# Usage: information_beside_test.sh VPACK VRUN (run inside xvfb-run).
set -euo pipefail
vpack=$1 vrun=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "$pid" 2> /dev/null || true; rm -rf "$work"' EXIT
"$vpack" build "$here/information_beside" -o "$work/game"
(cd "$work" && XDG_CONFIG_HOME="$work/config" exec "$vrun" --seed 1 game) \
  > "$work/stdout" 2> "$work/stderr" &
pid=$!
# The window appears within ten seconds, while the game runs.
seen=no
for _ in $(seq 100); do
  if xwininfo -root -tree | grep -q '"Beside the game"'; then seen=yes; break; fi
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
# The game ends itself; a game that waited for the window would not.
for _ in $(seq 300); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2> /dev/null; then echo "the game did not go on to its end"; cat "$work/stderr"; exit 1; fi
wait "$pid" || { echo "vrun failed"; cat "$work/stderr"; exit 1; }
[ "$seen" = yes ] || { echo "no window \"Beside the game\" was shown"; cat "$work/stderr"; exit 1; }
[ "$(cat "$work/output.txt")" = "steps 90" ] || { echo "output: $(cat "$work/output.txt")"; exit 1; }
shown=$(grep -c '^dialog information: "Beside the game"' "$work/stderr" || true)
[ "$shown" = 2 ] || { echo "information shown $shown times, expected 2"; cat "$work/stderr"; exit 1; }
echo "information beside the game: passed"
