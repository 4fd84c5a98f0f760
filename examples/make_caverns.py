#!/usr/bin/env python3
"""Makes the pictures, sounds, music and rooms of Crystal Caverns.

Everything the game shows or plays is made here from numbers: pixel art
painted by small functions, sound effects synthesised sample by sample,
the music written as a MIDI file, and the two levels drawn as text maps
that become room files. Only the Python standard library is used.

    python3 examples/make_caverns.py     # rewrites the files in examples/caverns

The objects (objects/*.json) are written by hand, as an author would
build them from actions; this script does not touch them.
"""

import json
import math
import os
import random
import struct
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(HERE, "caverns")
CELL = 32
RATE = 22050

# ---------------------------------------------------------------- pictures


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    assert all(len(p) == 4 for row in pixels for p in row)
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def paint(width, height, shader):
    return [[shader(x, y) for x in range(width)] for y in range(height)]


def shade(colour, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in colour[:3]) + (colour[3] if len(colour) > 3 else 255,)


def wall(x, y):
    # A stone block with a light upper-left and a dark lower-right edge.
    base = (70, 78, 120)
    rnd = random.Random(x * 131 + y * 7)
    grain = 0.9 + 0.2 * rnd.random()
    if x < 2 or y < 2:
        return shade(base, 1.6)
    if x > 29 or y > 29:
        return shade(base, 0.5)
    if (y == 15 or (x == 15 and y < 15) or (x == 7 and y > 15) or (x == 23 and y > 15)):
        return shade(base, 0.7)
    return shade(base, grain)


def floor(x, y):
    rnd = random.Random(x * 977 + y * 31)
    v = 26 + int(8 * rnd.random())
    if x % 32 == 0 or y % 32 == 0:
        v -= 6
    return (v, v - 4, v + 10, 255)


def player_frame(mouth):
    def shader(x, y):
        cx, cy = 15.5, 15.5
        d = math.hypot(x - cx, y - cy)
        if d > 13:
            return (0, 0, 0, 0)
        # A helmeted miner: a yellow face, a lamp on the helmet, a mouth.
        if y < 11 and d <= 13:
            if math.hypot(x - 15.5, y - 4.5) < 3:
                return (255, 255, 200, 255)
            return (200, 90, 30, 255)
        if (x in (11, 12) or x in (19, 20)) and y in (14, 15):
            return (30, 20, 10, 255)
        if 21 <= y <= 22 and 12 <= x <= 19 and (mouth or 14 <= x <= 17):
            return (120, 30, 20, 255)
        return shade((250, 210, 90), 1.1 - d / 40)
    return shader


def ghost_frame(phase):
    def shader(x, y):
        wave_y = 27 + (2 if ((x // 4) + phase) % 2 else 0)
        inside = (y >= 13 and y <= wave_y and 3 <= x <= 28) or math.hypot(x - 15.5, y - 13) <= 12.5
        if not inside or y > wave_y:
            return (0, 0, 0, 0)
        for ex in (11, 20):
            if math.hypot(x - ex, y - 12) < 3.2:
                if math.hypot(x - ex - phase, y - 12) < 1.6:
                    return (20, 20, 60, 255)
                return (255, 255, 255, 255)
        return shade((170, 90, 230), 1.15 - y / 60)
    return shader


def crystal_frame(glint):
    def shader(x, y):
        d = abs(x - 15.5) / 9 + abs(y - 15.5) / 13
        if d > 1:
            return (0, 0, 0, 0)
        colour = (60, 220, 240) if x < 16 else (30, 150, 200)
        if y < 16:
            colour = shade(colour, 1.25)
        if abs((x + y) - (10 + glint * 5)) < 2 and d < 0.8:
            return (240, 255, 255, 255)
        return colour[:3] + (255,)
    return shader


def spark(x, y):
    # A hot white core in an orange glow that fades out.
    d = math.hypot(x - 7.5, y - 7.5)
    if d > 7.5:
        return (0, 0, 0, 0)
    if d < 2.5:
        return (255, 255, 230, 255)
    return (255, max(0, 230 - int(d * 25)), 60, int(255 * (1 - (d - 2.5) / 5.5)))


def lair(x, y):
    # A dark arched gate with glowing purple runes.
    d = math.hypot(x - 15.5, y - 16)
    if y < 16 and d > 15:
        return (0, 0, 0, 0)
    if x < 3 or x > 28 or (y < 16 and d > 12):
        return (90, 80, 100, 255)
    if (x + y) % 7 == 0 and y > 8:
        return (200, 120, 255, 255)
    return (15, 5, 25, 255)


def life(x, y):
    d = math.hypot(x - 7.5, y - 7.5)
    if d > 7:
        return (0, 0, 0, 0)
    if y < 5:
        return (200, 90, 30, 255)
    return shade((250, 210, 90), 1.1 - d / 20)


def make_sprite(name, frames, width, height, settings=None):
    folder = os.path.join(GAME, "sprites", name)
    os.makedirs(folder, exist_ok=True)
    for index, shader in enumerate(frames):
        write_png(os.path.join(folder, f"{index}.png"), width, height, paint(width, height, shader))
    if settings:
        with open(os.path.join(folder, "sprite.json"), "w") as f:
            json.dump(settings, f, indent=1)
            f.write("\n")


def make_pictures():
    # Sprites whose box is the whole cell, so that a mover at a cell's
    # corner exactly fills it and touches none of the walls around.
    full_box = {"precise": False, "bbox_mode": "full"}
    make_sprite("spr_wall", [wall], CELL, CELL, full_box)
    make_sprite("spr_player", [player_frame(True), player_frame(False)], CELL, CELL,
                {"precise": False, "bbox_mode": "manual", "bbox": [4, 4, 27, 27]})
    make_sprite("spr_ghost", [ghost_frame(0), ghost_frame(1)], CELL, CELL,
                {"precise": False, "bbox_mode": "manual", "bbox": [4, 4, 27, 27]})
    make_sprite("spr_crystal", [crystal_frame(g) for g in range(4)], CELL, CELL,
                {"precise": False})
    make_sprite("spr_spark", [spark], 16, 16, {"x_origin": 8, "y_origin": 8, "precise": False})
    make_sprite("spr_lair", [lair], CELL, CELL, {"precise": False})
    make_sprite("spr_life", [life], 16, 16, {"precise": False})
    os.makedirs(os.path.join(GAME, "backgrounds"), exist_ok=True)
    write_png(os.path.join(GAME, "backgrounds", "bg_floor.png"), 64, 64, paint(64, 64, floor))

# ------------------------------------------------------------------ sounds


def write_wav(name, samples):
    path = os.path.join(GAME, "sounds", name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 30000)) for s in samples))
    with open(os.path.join(GAME, "sounds", name + ".json"), "w") as f:
        f.write("{}\n")


def tone(seconds, start_hz, end_hz, shape="square", decay=6.0, volume=0.5):
    out, phase = [], 0.0
    count = int(seconds * RATE)
    for i in range(count):
        t = i / count
        hz = start_hz + (end_hz - start_hz) * t
        phase += hz / RATE
        frac = phase % 1.0
        if shape == "square":
            s = 1.0 if frac < 0.5 else -1.0
        elif shape == "triangle":
            s = 4 * abs(frac - 0.5) - 1
        else:
            s = math.sin(2 * math.pi * frac)
        out.append(s * volume * math.exp(-decay * t) * min(1.0, i / 80))
    return out


def noise(seconds, decay, volume, smooth=0.0, seed=1):
    rnd = random.Random(seed)
    out, last = [], 0.0
    count = int(seconds * RATE)
    for i in range(count):
        last = last * smooth + (rnd.uniform(-1, 1)) * (1 - smooth)
        out.append(last * volume * math.exp(-decay * i / count))
    return out


def mix(*parts):
    length = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(length)]


def make_sounds():
    os.makedirs(os.path.join(GAME, "sounds"), exist_ok=True)
    write_wav("snd_shoot", tone(0.12, 1400, 500, "square", 5, 0.3))
    write_wav("snd_hit", mix(noise(0.1, 8, 0.5, 0.3, 2), tone(0.1, 300, 150, "triangle", 8, 0.4)))
    write_wav("snd_explode", mix(noise(0.7, 5, 0.8, 0.85, 3), tone(0.5, 120, 40, "sine", 4, 0.6)))
    arpeggio = []
    for hz in (1047, 1319, 1568):
        arpeggio += tone(0.05, hz, hz, "triangle", 2, 0.35)
    write_wav("snd_crystal", arpeggio)
    write_wav("snd_hurt", tone(0.15, 220, 180, "square", 3, 0.25))
    write_wav("snd_die", mix(tone(1.0, 600, 60, "square", 3, 0.35), noise(1.0, 4, 0.3, 0.9, 4)))
    fanfare = []
    for hz in (523, 659, 784, 1047, 784, 1047):
        fanfare += tone(0.12, hz, hz, "square", 1.5, 0.3)
    write_wav("snd_level", fanfare)

# ------------------------------------------------------------------- music


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def make_music():
    """A looping tune in A minor: bass, an arpeggiated lead and drums."""
    tick = 96  # ticks per quarter note
    events = []  # (time, bytes)

    def note(time, channel, pitch, length, velocity):
        events.append((time, bytes([0x90 | channel, pitch, velocity])))
        events.append((time + length, bytes([0x80 | channel, pitch, 0])))

    chords = [(57, 60, 64), (53, 57, 60), (55, 59, 62), (52, 56, 59)]  # Am F G E
    bars = 8
    for bar in range(bars):
        root, third, fifth = chords[bar % 4]
        start = bar * 4 * tick
        for beat in range(4):
            note(start + beat * tick, 1, root - 24, tick - 8, 90)
        pattern = [root, third, fifth, third + 12, fifth, third, root + 12, fifth]
        for i, pitch in enumerate(pattern):
            note(start + i * tick // 2, 0, pitch + 12, tick // 2 - 6, 70 if i % 2 else 85)
        for beat in range(4):
            note(start + beat * tick, 9, 36 if beat % 2 == 0 else 38, tick // 4, 80)
            note(start + beat * tick + tick // 2, 9, 42, tick // 4, 50)
    track = bytearray()
    track += b"\x00\xff\x51\x03" + (500000).to_bytes(3, "big")  # 120 beats a minute
    track += b"\x00\xc0\x51"  # lead: synth strings
    track += b"\x00\xc1\x26"  # bass: synth bass
    last = 0
    for time, data in sorted(events, key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80)):
        track += vlq(time - last) + data
        last = time
    track += vlq(bars * 4 * tick - last) + b"\xff\x2f\x00"
    midi = b"MThd" + struct.pack(">IHHH", 6, 0, 1, tick) + b"MTrk" + struct.pack(">I", len(track)) + bytes(track)
    with open(os.path.join(GAME, "sounds", "snd_music.mid"), "wb") as f:
        f.write(midi)
    with open(os.path.join(GAME, "sounds", "snd_music.json"), "w") as f:
        f.write('{"kind": "music"}\n')

# ------------------------------------------------------------------- rooms

# '#' wall, 'c' crystal, 'P' the player's start, 'L' a ghost lair,
# ' ' open floor. Every open cell must be reachable from the start.
LEVELS = [
    ("rm_level1", "Crystal Caverns - Level 1", [
        "####################",
        "#P  c    c#c    c  #",
        "# ## ###  #  ### # #",
        "#c        c       c#",
        "# ## # ###### # ## #",
        "#    #   ##   #    #",
        "#### ### ## ### ####",
        "#c      c  L      c#",
        "# ## # ###### # ## #",
        "#  # #   c    # #  #",
        "## # #### # ### # ##",
        "#c    c   #  c    c#",
        "# ###### ### #### ##",
        "#    c    c      c #",
        "####################",
    ]),
    ("rm_level2", "Crystal Caverns - Level 2", [
        "####################",
        "#P c  #  c   #  c  #",
        "# ### # #### # ### #",
        "#c  #    c     #  c#",
        "### # ## ## ## # ###",
        "#c    #  L   #    c#",
        "# #### # ## # #### #",
        "#   c  #    #  c   #",
        "# ## ###### ###### #",
        "#c #    c  c    #  #",
        "# ## ## #### ## ## #",
        "#      c #  c     c#",
        "# #### # ## # #### #",
        "#c   c   L    c   c#",
        "####################",
    ]),
]


def check_map(name, rows):
    assert len(rows) == 15 and all(len(r) == 20 for r in rows), name + ": 20 x 15 cells"
    start = next((x, y) for y, r in enumerate(rows) for x, c in enumerate(r) if c == "P")
    seen, todo = {start}, [start]
    while todo:
        x, y = todo.pop()
        for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if rows[ny][nx] != "#" and (nx, ny) not in seen:
                seen.add((nx, ny))
                todo.append((nx, ny))
    open_cells = {(x, y) for y, r in enumerate(rows) for x, c in enumerate(r) if c != "#"}
    assert seen == open_cells, f"{name}: cells cut off from the start: {sorted(open_cells - seen)}"


def make_rooms():
    os.makedirs(os.path.join(GAME, "rooms"), exist_ok=True)
    kinds = {"#": "obj_wall", "c": "obj_crystal", "P": "obj_player", "L": "obj_lair"}
    for name, caption, rows in LEVELS:
        check_map(name, rows)
        instances = [{"object": "obj_controller", "x": 0, "y": 0}]
        for y, row in enumerate(rows):
            for x, c in enumerate(row):
                if c in kinds:
                    instances.append({"object": kinds[c], "x": x * CELL, "y": y * CELL})
        room = {
            "caption": caption,
            "width": 20 * CELL,
            "height": 15 * CELL + CELL,  # the maze and a status line below it
            "speed": 30,
            "background_color": "#000000",
            "backgrounds": [{"visible": True, "background": "bg_floor"}],
            "instances": instances,
        }
        with open(os.path.join(GAME, "rooms", name + ".json"), "w") as f:
            json.dump(room, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    make_pictures()
    make_sounds()
    make_music()
    make_rooms()
