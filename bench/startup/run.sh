#!/usr/bin/env bash
# Times the start of a game up to its first frame, in Vendrel and in
# LÖVE 11.4, and prints the ratios (Vendrel / LÖVE; below 1 means Vendrel
# starts faster) with each side's peak memory:
# - "empty": an empty game (one room, nothing in it; bench/startup/empty)
#   in a window against LÖVE's empty project (bench/startup/love/window:
#   the default modules, a window of the same size, nothing drawn);
# - "demo": the demo of examples/demo in a window against the same empty
#   LÖVE project;
# - "headless": the empty game under --headless against LÖVE with no
#   window, drawing or sound modules (bench/startup/love/headless).
# Each run is a whole process: it starts, shows (or, headless, steps) its
# first frame and ends (vrun --frames 1; LÖVE quits from its first
# love.draw or love.update). The time is the process's wall time, the
# memory its peak resident size, and the processor time it used (both from
# /usr/bin/time). The sides alternate,
# ROUNDS times; each figure is the median over the rounds and each ratio
# the median of the rounds' ratios.
# Last, the demo's peak memory against LÖVE's empty project plus the size
# of the demo's own assets (its pictures and sounds as files).
# Windows run under one Xvfb for the whole benchmark (llvmpipe, as LÖVE's).
# Usage: bench/startup/run.sh BUILD_DIR [ROUNDS]   (11)
# where BUILD_DIR has vpack and vrun built.
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR [ROUNDS]}" && pwd)
rounds=${2:-11}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
vpack=$build/tools/vpack
vrun=$build/runner/vrun
for program in "$vpack" "$vrun"; do
  [ -x "$program" ] || { echo "build it first: cmake --build $build --target vpack vrun" >&2; exit 1; }
done
command -v love > /dev/null 2>&1 || { echo "love is not installed (apt-get install love)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is not installed (apt-get install time)" >&2; exit 1; }

if [ -z "${VENDREL_BENCH_DISPLAY_READY:-}" ]; then
  command -v xvfb-run > /dev/null 2>&1 || { echo "xvfb-run is not installed" >&2; exit 1; }
  VENDREL_BENCH_DISPLAY_READY=1 exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$vpack" build "$here/empty" -o "$work/empty.game" > /dev/null
"$vpack" build "$root/examples/demo" -o "$work/demo.game" > /dev/null
# The demo writes its best score beside itself.
mkdir -p "$work/run"

# Runs one side's command; appends "ROUND SIDE CASE MS PEAK_KB CPU_MS" to
# results.
measure() {
  local round=$1 side=$2 name=$3
  shift 3
  local start end
  start=$EPOCHREALTIME
  (cd "$work/run" && /usr/bin/time -f '%M %U %S' -o "$work/peak" "$@" > /dev/null 2>&1) ||
    { echo "$side $name failed: $*" >&2; exit 1; }
  end=$EPOCHREALTIME
  tail -n 1 "$work/peak" | awk -v r="$round" -v s="$side" -v c="$name" -v a="$start" -v b="$end" \
    '{ print r, s, c, (b - a) * 1000, $1, ($2 + $3) * 1000 }' >> "$work/results"
}

# The Vendrel sides play no sound: SDL's dummy driver keeps a machine without
# a sound card from stopping their start.
: > "$work/results"
for round in $(seq "$rounds"); do
  measure "$round" love empty love "$here/love/window"
  SDL_AUDIODRIVER=dummy measure "$round" vendrel empty "$vrun" --frames 1 "$work/empty.game"
  measure "$round" love demo love "$here/love/window"
  SDL_AUDIODRIVER=dummy measure "$round" vendrel demo "$vrun" --frames 1 "$work/demo.game"
  measure "$round" love headless love "$here/love/headless"
  measure "$round" vendrel headless "$vrun" --headless --frames 1 "$work/empty.game"
done

assets_kb=$(du -k -c "$root"/examples/demo/sprites/*/*.png "$root"/examples/demo/backgrounds/*.png \
              "$root"/examples/demo/sounds/*.wav "$root"/examples/demo/sounds/*.mid | tail -n 1 | cut -f 1)
awk -v rounds="$rounds" -v assets_kb="$assets_kb" '
  function median(list,    n, i, j, x, v) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] + 0 < v[i] + 0) { x = v[i]; v[i] = v[j]; v[j] = x }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { ms[$2, $3, $1] = $4; ms_list[$2, $3] = ms_list[$2, $3] " " $4; kb_list[$2, $3] = kb_list[$2, $3] " " $5
    cpu_list[$2, $3] = cpu_list[$2, $3] " " $6 }
  END {
    printf "%-10s %11s %9s %6s %12s %10s %6s %12s %10s %6s\n", "case", "vendrel ms", "love ms", "ratio",
           "vendrel cpu", "love cpu", "ratio", "vendrel MB", "love MB", "ratio"
    split("empty demo headless", cases, " ")
    for (c = 1; c <= 3; c++) {
      k = cases[c]; ratios = ""
      for (r = 1; r <= rounds; r++) ratios = ratios " " ms["vendrel", k, r] / ms["love", k, r]
      v_kb = median(kb_list["vendrel", k]); l_kb = median(kb_list["love", k])
      v_cpu = median(cpu_list["vendrel", k]); l_cpu = median(cpu_list["love", k])
      printf "%-10s %11.1f %9.1f %6.2f %12.0f %10.0f %6.2f %12.1f %10.1f %6.2f\n", k,
             median(ms_list["vendrel", k]), median(ms_list["love", k]), median(ratios),
             v_cpu, l_cpu, (l_cpu > 0 ? v_cpu / l_cpu : 0), v_kb / 1024, l_kb / 1024, v_kb / l_kb
    }
    love_empty_kb = median(kb_list["love", "empty"]); demo_kb = median(kb_list["vendrel", "demo"])
    printf "demo peak %.1f MB; LÖVE empty project %.1f MB + demo assets %.1f MB = %.1f MB; ratio %.2f\n",
           demo_kb / 1024, love_empty_kb / 1024, assets_kb / 1024, (love_empty_kb + assets_kb) / 1024,
           demo_kb / (love_empty_kb + assets_kb)
    printf "(wall time from start to the first frame and the end, medians over %d alternated rounds,\n", rounds
    printf " ratio = vendrel / love, the median of the rounds ratios; cpu = user + system time of the\n"
    printf " process in ms (10 ms steps), the steadier figure on a busy machine; MB = peak resident size;\n"
    printf " below 1 means vendrel is faster or smaller)\n"
  }' "$work/results"
