#!/usr/bin/env bash
# Runs one multiplayer game test: packs PROJECT with vpack, then runs
# PLAYERS copies of it headless at once, each in a scratch folder of its
# own, on this machine only: one hosts a session on a free UDP port, the
# others look for it with queries sent to 127.0.0.1 (never a broadcast) and
# join. The game gets its role from its parameters ("host PLAYERS" or "join
# PLAYERS INDEX"); the host's output.txt is compared with
# PROJECT/expected-PLAYERS/host.txt, the last joiner's (who leaves first)
# with leaver.txt and the other joiners' with joiner.txt. Each run is bound
# in steps (--frames) and in time (timeout).
set -euo pipefail
vpack=$1 vrun=$2 project=$3 players=$4
expected=$project/expected-$players
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# (The expected-* folders are not game files; vpack's warnings about them
# are shown only when packing fails.)
"$vpack" build "$project" -o "$work/game" 2> "$work/vpack.log" || { cat "$work/vpack.log"; exit 1; }

# A UDP port that nothing on this machine has bound: not in /proc/net/udp*.
port=
for attempt in $(seq 1 50); do
  candidate=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
  hex=$(printf ':%04X ' "$candidate")
  if ! grep -q "$hex" /proc/net/udp /proc/net/udp6 2> /dev/null; then port=$candidate; break; fi
done
[ -n "$port" ] || { echo "no free UDP port found"; exit 1; }

run_player() {  # NAME GAME-PARAMETERS...
  local name=$1; shift
  mkdir -p "$work/$name/temp-base" "$work/$name/config"
  (cd "$work/$name" && temp="$work/$name/temp-base" XDG_CONFIG_HOME="$work/$name/config" \
     timeout 60 "$vrun" --headless --frames 3000 --net-port "$port" --net-discovery 127.0.0.1 \
     ../game "$@" > stdout 2> stderr) &
  pids+=($!)
}
run_player host host "$players"
for index in $(seq 1 $((players - 1))); do run_player "p$index" join "$players" "$index"; done

failed=0
names=(host)
for index in $(seq 1 $((players - 1))); do names+=("p$index"); done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then echo "${names[$i]}: vrun failed"; failed=1; fi
done
pids=()
for name in "${names[@]}"; do
  if [ "$name" = host ]; then want=$expected/host.txt
  elif [ "$name" = "p$((players - 1))" ]; then want=$expected/leaver.txt
  else want=$expected/joiner.txt; fi
  if ! diff -u "$want" "$work/$name/output.txt"; then
    echo "--- $name stderr:"; cat "$work/$name/stderr"; failed=1
  fi
done
exit $failed
