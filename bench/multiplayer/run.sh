#!/bin/sh
# Times messages between two processes on this machine's loopback address:
# two vrun processes playing the bench game (game/: a host and a joiner
# exchanging mplay_* messages in game code) against bench_enet_peer, a
# minimal ENet server and client doing the same exchange. Two figures per
# side: the round trip of a guaranteed message echoed back, and the time
# per guaranteed message of MESSAGES sent in a row (its inverse, messages
# per second, is printed too), sent in batches of 1000 that the receiver
# acknowledges. The sides run one after the other, ROUNDS
# times; each figure is the median over the rounds and each ratio (vendrel
# / enet, time; at most 1.2 is the goal) the median of the rounds' ratios.
# Nothing is sent to any address but 127.0.0.1.
# Usage: bench/multiplayer/run.sh BUILD_DIR [ROUNDS] [ROUND_TRIPS] [MESSAGES]
#        (3, 5000 and 20000), BUILD_DIR configured with -DVENDREL_BENCH=ON
#        and with vrun, vpack and bench_enet_peer built.
set -eu
build=$(cd "${1:?usage: run.sh BUILD_DIR [ROUNDS] [ROUND_TRIPS] [MESSAGES]}" && pwd)
rounds=${2:-3}
round_trips=${3:-5000}
messages=${4:-20000}
here=$(cd "$(dirname "$0")" && pwd)
vrun=$build/runner/vrun
vpack=$build/tools/vpack
peer=$build/bench/multiplayer/bench_enet_peer
for program in "$vrun" "$vpack" "$peer"; do
  [ -x "$program" ] || { echo "build it first: $program" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$vpack" build "$here/game" -o "$work/game" > /dev/null

# A UDP port that nothing on this machine has bound.
free_port() {
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    candidate=$(awk -v seed="$$$attempt$(date +%N)" 'BEGIN { srand(seed); print 20000 + int(rand() * 40000) }')
    hex=$(printf ':%04X ' "$candidate")
    grep -q "$hex" /proc/net/udp /proc/net/udp6 2> /dev/null || { echo "$candidate"; return; }
  done
  echo "no free UDP port" >&2; exit 1
}

run_vendrel() {  # ROUND
  port=$(free_port)
  mkdir -p "$work/host" "$work/client"
  (cd "$work/host" && timeout 90 "$vrun" --headless --net-port "$port" ../game host \
     "$round_trips" "$messages" > /dev/null 2>&1) &
  host=$!
  (cd "$work/client" && timeout 90 "$vrun" --headless --net-port "$port" ../game join \
     "$round_trips" "$messages" > /dev/null 2>&1) || true
  wait "$host" || true
  if grep -q "timed out" "$work/client/output.txt"; then echo "round $1: vendrel timed out" >&2; fi
  awk -v r="$1" '$1 == "vendrel" && $3 + 0 > 0 { print r, $1, $2, $3 }' "$work/client/output.txt"
  rm -rf "$work/host" "$work/client"
}

run_enet() {  # ROUND
  port=$(free_port)
  timeout 90 "$peer" server "$port" &
  server=$!
  timeout 90 "$peer" client "$port" "$round_trips" "$messages" |
    awk -v r="$1" '$1 == "enet" { print r, $1, $2, $3 }'
  wait "$server" || true
}

: > "$work/results"
round=1
while [ "$round" -le "$rounds" ]; do
  run_vendrel "$round" >> "$work/results"
  run_enet "$round" >> "$work/results"
  round=$((round + 1))
done

awk -v rounds="$rounds" -v trips="$round_trips" -v messages="$messages" '
  function median(list,    n, i, j, x, v) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { x = v[i]; v[i] = v[j]; v[j] = x }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { us[$2, $3, $1] = $4; list[$2, $3] = list[$2, $3] " " $4 }
  END {
    printf "%-16s %12s %12s %7s\n", "figure", "vendrel", "enet", "ratio"
    split("round_trip_us message_us", figures, " ")
    for (f = 1; f <= 2; f++) {
      k = figures[f]; ratios = ""
      for (r = 1; r <= rounds; r++)
        if (((("vendrel", k, r) in us)) && (("enet", k, r) in us) && us["enet", k, r] > 0)
          ratios = ratios " " us["vendrel", k, r] / us["enet", k, r]
      v = median(list["vendrel", k]); e = median(list["enet", k])
      printf "%-16s %12.2f %12.2f %7s\n", k, v, e, ratios == "" ? "-" : sprintf("%.2f", median(ratios))
      if (k == "message_us" && v > 0 && e > 0)
        printf "%-16s %12.0f %12.0f\n", "messages/s", 1e6 / v, 1e6 / e
    }
    printf "(median over %d rounds of %d round trips and %d messages; ratio = vendrel / enet\n", rounds, trips, messages
    printf " in time, the median of the rounds'"'"' ratios; at most 1.2 is the goal)\n"
  }' "$work/results"
