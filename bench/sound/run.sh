#!/usr/bin/env bash
# Times mixing 64 looping voices (eight tones, each played eight times) for
# SECONDS of sound, in Vendrel and in SDL2_mixer, and prints the ratios
# (Vendrel / SDL2_mixer; below 1 means Vendrel mixes faster):
# - "plain": the bench game (game/) plays the 64 voices with sound_loop,
#   headless, without an audio device, so that its sound engine renders the
#   frames of each game step on the game thread (the room runs at one step
#   a second, --no-wait: no pause between steps); against bench_sdl_mixer,
#   which plays them with Mix_PlayChannel and calls SDL2_mixer's mixing
#   callback block after block;
# - "effects": the same with an echo on four of the eight tones (half of
#   the voices), against the same plain SDL2_mixer run (SDL2_mixer has no
#   echo of its own).
# Vendrel's time is that of the run with the voices less that of the same
# run without them (start, loading the tones, the steps); SDL2_mixer's is
# its mixing loop alone. Figures are processor times (user + system; the
# steadier measure on a busy machine) with wall times beside them. The
# sides alternate, ROUNDS times; each figure is the best of the rounds.
# Usage: bench/sound/run.sh BUILD_DIR [ROUNDS] [SECONDS]   (5, 60)
# where BUILD_DIR is configured with -DVENDREL_BENCH=ON and has vpack, vrun
# and bench_sdl_mixer built.
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR [ROUNDS] [SECONDS]}" && pwd)
rounds=${2:-5}
seconds=${3:-60}
here=$(cd "$(dirname "$0")" && pwd)
vpack=$build/tools/vpack
vrun=$build/runner/vrun
mixer=$build/bench/sound/bench_sdl_mixer
for program in "$vpack" "$vrun" "$mixer"; do
  [ -x "$program" ] || { echo "build it first: $program" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/game" "$work/project"
"$mixer" write "$work/project/sounds"
"$vpack" build "$work/project" -o "$work/sound.game" > /dev/null
mkdir -p "$work/run"

# Appends "SIDE CASE CPU_MS WALL_MS" for one vrun of the game in MODE.
run_vendrel() {  # MODE
  local start end
  start=$EPOCHREALTIME
  (cd "$work/run" && SDL_AUDIODRIVER=dummy /usr/bin/time -f '%U %S' -o "$work/time" \
     "$vrun" --headless --no-wait --frames "$((seconds + 1))" "$work/sound.game" "$1" \
     > /dev/null 2>&1) || { echo "vrun failed in mode $1" >&2; exit 1; }
  end=$EPOCHREALTIME
  tail -n 1 "$work/time" | awk -v c="$1" -v a="$start" -v b="$end" \
    '{ print "vendrel", c, ($1 + $2) * 1000, (b - a) * 1000 }' >> "$work/results"
}

: > "$work/results"
for round in $(seq "$rounds"); do
  run_vendrel none
  SDL_AUDIODRIVER=dummy "$mixer" mix "$work/project/sounds" "$seconds" |
    awk '{ print "sdl_mixer plain", $2, $3 }' >> "$work/results"
  run_vendrel plain
  run_vendrel effects
done

awk -v seconds="$seconds" '
  {
    key = $1 " " $2
    if (!(key in cpu) || $3 < cpu[key]) cpu[key] = $3
    if (!(key in wall) || $4 < wall[key]) wall[key] = $4
  }
  END {
    base_cpu = cpu["vendrel none"]; base_wall = wall["vendrel none"]
    peer_cpu = cpu["sdl_mixer plain"]; peer_wall = wall["sdl_mixer plain"]
    printf "%-9s %12s %10s %6s %13s %11s %6s\n", "case", "vendrel cpu", "sdl cpu", "ratio",
           "vendrel wall", "sdl wall", "ratio"
    n = split("plain effects", cases, " ")
    for (i = 1; i <= n; i++) {
      c = cases[i]
      v_cpu = cpu["vendrel " c] - base_cpu; v_wall = wall["vendrel " c] - base_wall
      printf "%-9s %12.0f %10.0f %6.2f %13.0f %11.0f %6.2f\n", c, v_cpu, peer_cpu,
             v_cpu / peer_cpu, v_wall, peer_wall, v_wall / peer_wall
    }
    printf "(ms to mix %d s of 64 looping voices, best of the rounds; vendrel = the run with the\n", seconds
    printf " voices less the run without (%.0f ms cpu); effects: an echo on half of the voices,\n", base_cpu
    printf " against the same plain SDL2_mixer run; below 1 means vendrel mixes faster)\n"
  }' "$work/results"
