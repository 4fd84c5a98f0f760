#!/usr/bin/env bash
# What players and game makers meet first, run as they would: vrun without
# a game, with a missing file, a folder, a project folder, without a display
# or a sound device, with options from VRUN_OPTIONS; what start-up removes
# of runs that were killed; vpack's checks of a project.
set -euo pipefail
vpack=$1 vrun=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL: $*"
  echo "--- stdout:"; cat "$work/out"; echo "--- stderr:"; cat "$work/err"
  exit 1
}
# expect STATUS PATTERN COMMAND...: COMMAND must exit with STATUS (never an
# abort) and print a line matching the extended regular expression PATTERN
# (an empty PATTERN asks for nothing).
expect() {
  local status=$1 pattern=$2
  shift 2
  local got=0
  "$@" > "$work/out" 2> "$work/err" || got=$?
  [ "$got" = "$status" ] || fail "$* exited with $got, expected $status"
  [ -z "$pattern" ] || grep -qE -- "$pattern" "$work/out" "$work/err" \
    || fail "$*: nothing matches /$pattern/"
}

# A project that writes what it was given and ends.
mkdir -p hello/objects hello/rooms
echo '{"objects": ["o"], "rooms": ["r"]}' > hello/game.json
echo '{"events": [{"type": "create", "code": {"file": "o.create.code"}}]}' > hello/objects/o.json
cat > hello/objects/o.create.code <<'CODE'
f = file_text_open_write('output.txt');
file_text_write_string(f, 'ran ' + string(parameter_count()) + ' ' + parameter_string(1));
file_text_close(f);
game_end();
CODE
echo '{"instances": [{"object": "o", "x": 0, "y": 0}]}' > hello/rooms/r.json
headless=(--headless --no-wait --frames 100)

# --- vrun: no game, a missing file, a folder that is no project ---------------
expect 2 '^Usage: vrun' "$vrun"
expect 1 'missing\.game: No such file or directory' "$vrun" "${headless[@]}" missing.game
mkdir empty
expect 1 'empty is not a project folder: it holds no game\.json' "$vrun" "${headless[@]}" empty
expect 1 'empty: it is a folder' "$vpack" unpack empty -o unpacked

# --- vrun PROJECT: packed in memory, run directly; its faults named ----------
expect 0 '' "$vrun" "${headless[@]}" hello extra
grep -qx 'ran 1 extra' output.txt || fail "the project did not run: $(cat output.txt)"
rm output.txt
cp -r hello broken
echo '{"events": [{"type": "create", "cod": "x = 1;"}]}' > broken/objects/o.json
expect 1 "broken/objects/o\.json: field 'events\[0\]\.cod': unknown field" \
  "$vrun" "${headless[@]}" broken
[ ! -e output.txt ] || fail "a broken project ran"

# --- a game file that starts itself gets runner options from VRUN_OPTIONS ------
"$vpack" build hello -o game 2> /dev/null
PATH="$(dirname "$vrun"):$PATH" VRUN_OPTIONS="${headless[*]}" ./game --headless > out 2> err \
  || fail "./game failed"
grep -qx 'ran 1 --headless' output.txt || fail "options after the game are the game's: $(cat output.txt)"
rm output.txt
expect 2 'VRUN_OPTIONS holds "game", which is not an option' env VRUN_OPTIONS="--headless game" "$vrun" game

# --- no display, no sound device -------------------------------------------------
expect 1 'no display found.*' env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$vrun" game
grep -q -- 'Run with --headless' err || fail "--headless is not pointed to"
[ ! -e output.txt ] || fail "the game ran without a display"
# The offscreen video driver stands in for a display; no audio driver works.
expect 0 '' env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=vendrel-no-such-driver \
  "$vrun" --no-wait --frames 100 game
[ "$(wc -l < err)" = 1 ] || fail "no sound device: one line expected on stderr"
grep -q '^Failed to initialize Direct Music Audio (.*); playing without sound\.$' err \
  || fail "no sound device: unexpected message"
grep -qx 'ran 0 ' output.txt || fail "the game did not play on without sound"
rm output.txt

# --- start-up removes what killed runs left, and nothing else ------------------
( : ) & dead=$!
wait "$dead"
alive="$$-$(cut -d' ' -f22 /proc/$$/stat)"
mkdir temp-base
mkdir "temp-base/vn_ttt_7.vendrel-tmp.$dead-1"
touch "temp-base/vn_ttt_7.vendrel-tmp.$dead-1/D3DX8.dll" temp-base/vn_ttt_8
touch "save.sav.vendrel-tmp.$dead-1.Ab12Cd" "game.ini.vendrel-tmp.$alive.Ef34Gh" notes.txt
temp="$work/temp-base" "$vrun" "${headless[@]}" game > out 2> err || fail "the game failed"
[ ! -e "temp-base/vn_ttt_7.vendrel-tmp.$dead-1" ] || fail "a dead run's temporary directory stayed"
[ ! -e "save.sav.vendrel-tmp.$dead-1.Ab12Cd" ] || fail "a dead run's temporary file stayed"
for kept in temp-base/vn_ttt_8 "game.ini.vendrel-tmp.$alive.Ef34Gh" notes.txt; do
  [ -e "$kept" ] || fail "$kept was removed"
done

# --- vpack: pictures, unused files, code compiled at build time -----------------
cp -r hello pictures
mkdir -p pictures/sprites/spr_empty
sed -i 's/"objects"/"sprites": ["spr_empty"], "objects"/' pictures/game.json
expect 1 "pictures/sprites/spr_empty/0\.png: the sprite's picture is missing" \
  "$vpack" build pictures -o pictures.game
echo '{"frames": []}' > pictures/sprites/spr_empty/sprite.json
echo 'notes' > pictures/objects/stray.txt
expect 0 'warning: pictures/objects/stray\.txt: the project does not use this file' \
  "$vpack" build pictures -o pictures.game

cp -r hello faulty
printf 'x = 1;\nif (x {\n' > faulty/objects/o.create.code
expect 1 '^faulty/objects/o\.create\.code:2:7: Symbol \) expected\.$' "$vpack" check faulty
expect 1 '^faulty/objects/o\.create\.code:2:7: ' "$vpack" build faulty -o faulty.game
[ ! -e faulty.game ] || fail "a project whose code does not compile was packed"
expect 0 '' "$vpack" build --no-compile faulty -o faulty.game
expect 0 '' "$vpack" check hello
echo "first contact: all cases passed"
