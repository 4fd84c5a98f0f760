#!/bin/sh
# Times particle systems in Vendrel (bench_particles) and in LÖVE 11.4's
# ParticleSystem (love/main.lua) on the same work, 10,000 and 100,000 live
# particles, and prints the frame-time ratios (Vendrel / LÖVE; below 1
# means Vendrel is faster) of the update alone and of the update with
# drawing and presentation. Same window size (800 by 600), linear filtering
# and no vertical sync on both sides. Both draw on the same OpenGL: under
# Xvfb when xvfb-run exists, else SDL's offscreen driver (LÖVE then needs a
# display of its own).
#
# A figure is the median frame time of FRAMES frames (after the 50 steps
# that fill the system); the sides run one after the other, ROUNDS times;
# each figure shown is the median over the rounds and each ratio the median
# of the rounds' ratios. "cpu" is the processor time per frame of the whole
# process (the renderer's threads included).
# Usage: bench/particles/run.sh BUILD_DIR [FRAMES] [ROUNDS]   (30 and 3)
# where BUILD_DIR was configured with -DVENDREL_BENCH=ON and has
# bench_particles built.
set -eu
build=$(cd "${1:?usage: run.sh BUILD_DIR [FRAMES] [ROUNDS]}" && pwd)
frames=${2:-30}
rounds=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
harness=$build/bench/particles/bench_particles
[ -x "$harness" ] || { echo "build it first: ninja -C $build bench_particles" >&2; exit 1; }
has_love=true
command -v love > /dev/null 2>&1 || has_love=false

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$harness" --png "$work/disk.png"

run() {
  if command -v xvfb-run > /dev/null 2>&1; then
    xvfb-run -a -s '-screen 0 1024x768x24' "$@"
  else
    env -u DISPLAY SDL_VIDEODRIVER=offscreen "$@"
  fi
}

# Every round appends lines "ROUND SIDE CASE N MEDIAN_MS CPU_MS LIVE".
: > "$work/results"
round=1
while [ "$round" -le "$rounds" ]; do
  run "$harness" "$frames" |
    awk -v r="$round" '$1 == "vendrel" { print r, $1, $2, $3, $4, $5, $7 }' >> "$work/results"
  if $has_love; then
    run love "$here/love" "$work/disk.png" "$frames" 2> /dev/null |
      awk -v r="$round" '$1 == "love" { print r, $1, $2, $3, $4, $5, $7 }' >> "$work/results"
  fi
  round=$((round + 1))
done

$has_love || echo "love is not installed (apt-get install love): Vendrel alone"
awk -v rounds="$rounds" -v frames="$frames" '
  function median(list,    n, i, j, x, v) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { x = v[i]; v[i] = v[j]; v[j] = x }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { key = $3 " " $4
    if (!(key in seen)) { seen[key] = 1; order[++cases] = key }
    side = $2 " " key
    ms[side, $1] = $5; ms_list[side] = ms_list[side] " " $5
    cpu[side, $1] = $6; cpu_list[side] = cpu_list[side] " " $6
    live[side] = $7 }
  END {
    printf "%-14s %9s %9s %9s %9s %6s %11s %11s %6s\n", "case", "vendrel", "love", "v live",
           "l live", "ratio", "vendrel cpu", "love cpu", "ratio"
    for (i = 1; i <= cases; i++) {
      k = order[i]; v = "vendrel " k; l = "love " k
      ratios = ""; cpu_ratios = ""
      for (r = 1; r <= rounds; r++) {
        if (((v, r) in ms) && ((l, r) in ms) && ms[l, r] > 0) ratios = ratios " " ms[v, r] / ms[l, r]
        if (((v, r) in cpu) && ((l, r) in cpu) && cpu[l, r] > 0) cpu_ratios = cpu_ratios " " cpu[v, r] / cpu[l, r]
      }
      printf "%-14s %9.3f", k, median(ms_list[v])
      if (ratios != "") printf " %9.3f %9d %9d %6.2f", median(ms_list[l]), live[v], live[l], median(ratios)
      else printf " %9s %9d %9s %6s", "-", live[v], "-", "-"
      if (cpu_ratios != "") printf " %11.3f %11.3f %6.2f", median(cpu_list[v]), median(cpu_list[l]), median(cpu_ratios)
      printf "\n"
    }
    printf "(median ms per frame over %d rounds of %d frames; ratio = vendrel / love, the\n", rounds, frames
    printf " median of the rounds'"'"' ratios; below 1 means vendrel is faster)\n"
  }' "$work/results"
