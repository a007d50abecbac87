#!/usr/bin/env python3
"""Writes the score symbols of the staff renderer as plain PBM pictures into this folder.

Small symbols (heads, flags, rests, accidentals, digits) are pixel art below; the clefs are
strokes along Bezier curves, rasterised with 8 x 8 supersampling and cut at half coverage.
Key-signature pictures are a clef with the key's accidentals laid side by side, 8 pixels
apart, each centred on the staff position of its step.

    make_score_pictures.py            write the .pbm files beside this script
    make_score_pictures.py --preview out.png [scale]
                                      also write an enlarged contact sheet to look at

Geometry the renderer relies on (pixels, y down, 3 pixels a diatonic step, 6 a staff space):
- note pictures 16 x 24: stem at x 7; stem up: head in rows 19-23 at x 2-7;
  stem down: head in rows 0-4 at x 7-12; whole notes (no stem) at x 1-7 in both;
- accidentals 8 x 19 (flat 8 x 14) with the note's middle on row 10;
- rests 16 x 24 drawn with row 0 on the top treble line (staff lines on rows 0, 6, 12, 18);
- dots 16 x 2 at x 11-12 (second dot x 14-15);
- bar pictures 30 x 61 from the top treble line to the bottom bass line, the row end 30 x 71
  with a return mark under the bar line;
- treble clef pictures 48 high with the staff lines on rows 12-36, bass 34 (35 with flats)
  high with the lines on rows 4-28; both 18 + 8 x accidentals wide;
- time signatures 16 x 25 over the treble staff (lines on rows 0, 6, 12, 18, 24);
- chord head pieces 16 x 5; tuplet digits 16 x 16 with their middle on row 7;
- the caret 1 x 108.
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


# --- pictures as lists of strings ('#' black) ----------------------------------------------

def blank(w, h):
    return [[0] * w for _ in range(h)]


def from_rows(rows, w=None, h=None):
    w = w or max(len(r) for r in rows)
    h = h or len(rows)
    pic = blank(w, h)
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c == '#':
                pic[y][x] = 1
    return pic


def stamp(dst, src, ox, oy):
    """ORs src into dst with its top-left at (ox, oy); what falls outside is cut."""
    for y, row in enumerate(src):
        for x, v in enumerate(row):
            if v and 0 <= oy + y < len(dst) and 0 <= ox + x < len(dst[0]):
                dst[oy + y][ox + x] = 1


def size(pic):
    return len(pic[0]), len(pic)


# --- strokes -------------------------------------------------------------------------------

SS = 8  # supersampling per pixel side


class Raster:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.cov = [[0] * (w * SS) for _ in range(h * SS)]

    def disc(self, cx, cy, r):
        x0 = max(0, int((cx - r) * SS))
        x1 = min(self.w * SS - 1, int((cx + r) * SS) + 1)
        y0 = max(0, int((cy - r) * SS))
        y1 = min(self.h * SS - 1, int((cy + r) * SS) + 1)
        rr = (r * SS) ** 2
        for sy in range(y0, y1 + 1):
            dy = sy + 0.5 - cy * SS
            row = self.cov[sy]
            for sx in range(x0, x1 + 1):
                dx = sx + 0.5 - cx * SS
                if dx * dx + dy * dy <= rr:
                    row[sx] = 1

    def bezier(self, p0, p1, p2, p3, w0, w1, steps=200):
        for i in range(steps + 1):
            t = i / steps
            a = (1 - t) ** 3
            b = 3 * (1 - t) ** 2 * t
            c = 3 * (1 - t) * t * t
            d = t ** 3
            x = a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0]
            y = a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]
            self.disc(x, y, (w0 + (w1 - w0) * t) / 2)

    def path(self, points, widths):
        """A smooth path through the points (Catmull-Rom turned into Bezier segments)."""
        n = len(points)
        for i in range(n - 1):
            p0 = points[max(i - 1, 0)]
            p1 = points[i]
            p2 = points[i + 1]
            p3 = points[min(i + 2, n - 1)]
            c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
            c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
            self.bezier(p1, c1, c2, p2, widths[i], widths[i + 1])

    def picture(self, cut=0.5):
        pic = blank(self.w, self.h)
        full = SS * SS
        for y in range(self.h):
            for x in range(self.w):
                s = 0
                for sy in range(y * SS, (y + 1) * SS):
                    s += sum(self.cov[sy][x * SS:(x + 1) * SS])
                pic[y][x] = 1 if s >= cut * full else 0
        return pic


# --- note heads ----------------------------------------------------------------------------

# 6 x 5, slanted up to the right; the stem joins the right column at the top (stem up) or the
# left column at the bottom (stem down).
HEAD_FILLED = from_rows([
    "..###.",
    ".#####",
    "######",
    "#####.",
    ".###..",
])
HEAD_HALF = from_rows([
    "...###",
    ".##..#",
    "##..##",
    "#..##.",
    "###...",
])
# 7 x 5, the hollow tilted the other way, as engraved whole notes have it.
HEAD_WHOLE = from_rows([
    ".#####.",
    "##..###",
    "##...##",
    "###..##",
    ".#####.",
])


def head_piece(head, x, with_stem_rows=()):
    pic = blank(16, 5)
    stamp(pic, head, x, 0)
    for r in with_stem_rows:
        pic[r][7] = 1
    return pic


# --- flags (stem up; stem down pictures mirror them vertically) ---------------------------

# Drawn to the right of the stem at x 7, starting on the stem's top row.
FLAG_FIRST = from_rows([
    "##......",
    "###.....",
    "####....",
    ".####...",
    "..####..",
    "...####.",
    "....###.",
    ".....##.",
    ".....##.",
    ".....##.",
    ".....#..",
    "....##..",
    "....#...",
])
# The lowest flag of a 32nd note, short enough to stay clear of a stem-down head.
FLAG_SHORT = from_rows([
    "##......",
    "###.....",
    ".###....",
    "..###...",
    "...###..",
    "....###.",
    ".....##.",
    ".....##.",
    ".....#..",
    "....#...",
])
# Upper flags of 16th and 32nd notes: shorter, bent early so the next one fits under them.
FLAG_UPPER = from_rows([
    "##......",
    "###.....",
    ".###....",
    "..###...",
    "....##..",
    ".....##.",
    "......#.",
])


def note_picture(kind, stem_down):
    """kind 1 whole .. 6 thirty-second."""
    pic = blank(16, 24)
    if kind == 1:
        stamp(pic, HEAD_WHOLE, 1, 0 if stem_down else 19)
        return pic
    head = HEAD_HALF if kind == 2 else HEAD_FILLED
    flags = {3: 0, 4: 1, 5: 2, 6: 3}.get(kind, 0)
    up = blank(16, 24)
    # stem up: head at rows 19-23, x 2-7; stem x 7 from row 0.
    stamp(up, head, 2, 19)
    for y in range(0, 20):
        up[y][7] = 1
    tops = {1: [0], 2: [0, 5], 3: [0, 4, 8]}.get(flags, [])
    for i, top in enumerate(tops):
        if i < len(tops) - 1:
            flag = FLAG_UPPER
        else:
            flag = FLAG_SHORT if len(tops) == 3 else FLAG_FIRST
        stamp(up, flag, 7, top)
    if not stem_down:
        return up
    # stem down: the same stem and flags turned upside down, head moved to x 7-12 at the top.
    down = blank(16, 24)
    for y in range(24):
        for x in range(16):
            if up[y][x]:
                down[23 - y][x] = 1
    # remove the mirrored head and put a properly slanted one at the top right of the stem.
    for y in range(0, 5):
        for x in range(0, 16):
            down[y][x] = 0
    stamp(down, head, 7, 0)
    for y in range(2, 24):
        down[y][7] = 1
    return down


# --- rests (row 0 is the top treble line) --------------------------------------------------

REST_WHOLE = from_rows([""] * 7 + ["....#######"] * 3, 16, 24)
REST_HALF = from_rows([""] * 9 + ["....#######"] * 3, 16, 24)
REST_QUARTER = from_rows([
    "",
    "",
    "",
    ".....#",
    ".....##",
    "......##",
    "......###",
    ".....####",
    "....####",
    "...####",
    "...###",
    "....###",
    ".....###",
    "......###",
    ".....####",
    "....####",
    "...###",
    "...##",
    "..##",
    "..##",
    "...###",
    ".....##",
], 16, 24)
REST_EIGHTH = from_rows([
    "", "", "", "", "", "", "",
    "....##",
    "...####...#",
    "...####..##",
    "....#####.#",
    "..........#",
    ".........#",
    ".........#",
    "........#",
    "........#",
    ".......#",
    ".......#",
    "......#",
], 16, 24)
REST_SIXTEENTH = from_rows([
    "", "", "", "", "", "", "",
    ".....##",
    "....####...#",
    "....####..##",
    ".....#####.#",
    "..........#",
    "..##......#",
    ".####....#",
    ".####...##",
    "..#######",
    "........#",
    ".......#",
    ".......#",
    "......#",
    "......#",
    ".....#",
    ".....#",
], 16, 24)
REST_THIRTYSECOND = from_rows([
    "",
    "......##",
    ".....####...#",
    ".....####..##",
    "......#####.#",
    "...........#",
    "...##......#",
    "..####....#",
    "..####...##",
    "...#######",
    ".........#",
    "..##.....#",
    ".####...#",
    ".####..##",
    "..######",
    ".......#",
    ".......#",
    "......#",
    "......#",
    ".....#",
    ".....#",
    "....#",
    "....#",
], 16, 24)

# --- accidentals ---------------------------------------------------------------------------

SHARP = from_rows([
    "",
    "",
    "",
    ".....#",
    "..#..#",
    "..#..#",
    "..#..###",
    "..######",
    ".#####",
    ".##..#",
    "..#..#",
    "..#..#",
    "..#..###",
    "..######",
    ".#####",
    ".##..#",
    "..#..#",
    "..#..#",
    "..#",
], 8, 19)
NATURAL = from_rows([
    "",
    "",
    "..#",
    "..#",
    "..#",
    "..#",
    "..#",
    "..#..##",
    "..#####",
    "..###.#",
    "..#...#",
    "..#...#",
    "..#..##",
    "..#####",
    "..###.#",
    "......#",
    "......#",
    "......#",
    "......#",
], 8, 19)
FLAT = from_rows([
    "..#",
    "..#",
    "..#",
    "..#",
    "..#",
    "..#",
    "..#",
    "..#.###",
    "..##..##",
    "..#...##",
    "..#..##",
    "..#.##",
    "..###",
    "..##",
], 8, 14)

DOT = from_rows(["...........##", "...........##"], 16, 2)
DOUBLE_DOT = from_rows(["...........##.##", "...........##.##"], 16, 2)


# --- bar lines -----------------------------------------------------------------------------

def bar_line():
    pic = blank(30, 61)
    for y in range(61):
        pic[y][15] = 1
    return pic


def row_end():
    pic = blank(30, 71)
    for y in range(61):
        pic[y][29] = 1
    mark = from_rows([
        ".........#",
        ".........#",
        "..#......#",
        ".##......#",
        "##########",
        ".##",
        "..#",
    ])
    stamp(pic, mark, 19, 63)
    return pic


def final_bar():
    pic = blank(30, 61)
    for y in range(61):
        pic[y][0] = 1
        for x in (3, 4, 5):
            pic[y][x] = 1
    return pic


# --- clefs ---------------------------------------------------------------------------------

def treble_clef():
    """18 x 48; staff lines on rows 12, 18, 24, 30, 36 (G on 30)."""
    r = Raster(18, 48)
    # Main stroke: from the inner end of the spiral round the bowl, up through the staff to
    # the top loop, and down the stem.
    r.path([(9.6, 29.6), (7.0, 30.2), (6.4, 27.0), (8.6, 24.2), (12.4, 25.0), (14.2, 29.0),
            (13.0, 33.6), (9.0, 35.8), (4.6, 34.6), (2.6, 30.2), (3.4, 24.8), (7.4, 19.2),
            (11.8, 14.0), (13.6, 9.6), (13.2, 5.2), (11.2, 2.6), (9.0, 4.0), (8.3, 8.6)],
           [1.3, 1.5, 1.6, 1.5, 1.8, 2.2, 1.8, 1.4, 2.2, 2.6, 2.4, 2.2, 1.8, 1.6, 1.3, 1.2,
            1.3, 1.5])
    # Stem from the top loop to the foot.
    r.path([(8.3, 8.6), (8.9, 22.0), (9.7, 34.0), (9.9, 41.0), (8.8, 44.6), (6.6, 45.4)],
           [1.5, 1.5, 1.6, 1.6, 1.4, 1.3])
    r.disc(5.2, 43.4, 2.2)
    return r.picture()


def bass_clef(height):
    """18 x height; staff lines on rows 4, 10, 16, 22, 28 (F on 10)."""
    r = Raster(18, height)
    r.disc(3.9, 10.2, 2.2)
    r.path([(3.0, 9.4), (3.6, 6.2), (6.8, 4.2), (10.4, 4.6), (12.8, 7.6), (12.8, 12.6),
            (10.4, 18.0), (6.4, 22.6), (2.2, 25.8)],
           [1.2, 1.3, 1.5, 1.9, 2.6, 2.6, 2.0, 1.3, 0.9])
    r.disc(15.8, 7.2, 1.15)
    r.disc(15.8, 13.2, 1.15)
    return r.picture()


# Staff positions: p counts diatonic steps from C1 (0) up; the middle of a note on p lies at
# y = 134 - 3p in the row, that is 105 - 3p in the treble picture and 61 - 3p in the bass one.
def step(name, octave):
    return 7 * (octave - 1) + "CDEFGAB".index(name)


TREBLE_SHARPS = [step("F", 5), step("C", 5), step("G", 5), step("D", 5), step("A", 4), step("E", 5), step("B", 4)]
TREBLE_FLATS = [step("B", 4), step("E", 5), step("A", 4), step("D", 5), step("G", 4), step("C", 5), step("F", 4)]
BASS_SHARPS = [p - 14 for p in TREBLE_SHARPS]
BASS_FLATS = [p - 14 for p in TREBLE_FLATS]


def key_picture(clef, positions, accidental, middle_of_picture_y):
    w = 18 + 8 * len(positions)
    _, h = size(clef)
    pic = blank(w, h)
    stamp(pic, clef, 0, 0)
    for k, p in enumerate(positions):
        y = middle_of_picture_y(p)
        stamp(pic, accidental, 18 + 8 * k, y - 10)  # the accidental's middle row is 10
    return pic


def key_pictures():
    treble = treble_clef()
    out = {}
    for key in range(15):
        if key == 0:
            tpos, bpos, acc = [], [], None
        elif key <= 7:
            tpos, bpos, acc = TREBLE_SHARPS[:key], BASS_SHARPS[:key], SHARP
        else:
            tpos, bpos, acc = TREBLE_FLATS[:key - 7], BASS_FLATS[:key - 7], FLAT
        bass_h = 35 if key >= 8 else 34
        out[f"treble_key_{key}"] = key_picture(treble, tpos, acc, lambda p: 105 - 3 * p)
        out[f"bass_key_{key}"] = key_picture(bass_clef(bass_h), bpos, acc, lambda p: 61 - 3 * p)
    return out


# --- digits --------------------------------------------------------------------------------

# Time-signature numerals, 12 rows, heavy.
TIME_DIGITS = {
    2: [
        "..#####..",
        ".###..###",
        ".##....##",
        ".......##",
        "......###",
        ".....###.",
        "....###..",
        "...###...",
        "..###....",
        ".###....#",
        "###....##",
        "#########",
    ],
    3: [
        ".######..",
        "###..###.",
        "##....##.",
        "......##.",
        ".....###.",
        "...####..",
        ".....###.",
        "......###",
        "......###",
        "##....###",
        "###..###.",
        ".######..",
    ],
    4: [
        "......##.",
        ".....###.",
        "....####.",
        "...##.##.",
        "..##..##.",
        ".##...##.",
        "##....##.",
        "#########",
        "......##.",
        "......##.",
        "......##.",
        ".....####",
    ],
    6: [
        "...#####.",
        "..###..##",
        ".###.....",
        "###......",
        "###.###..",
        "#####.###",
        "###....##",
        "###....##",
        "###....##",
        "###....##",
        ".###..##.",
        "..#####..",
    ],
    8: [
        "..#####..",
        ".##...###",
        ".##....##",
        ".###...##",
        "..####.#.",
        "...####..",
        ".##.####.",
        "##....###",
        "##.....##",
        "##.....##",
        "###...##.",
        ".######..",
    ],
}

TIME_CODES = {1: (2, 2), 2: (2, 4), 3: (3, 4), 4: (3, 8), 5: (4, 4), 6: (4, 8), 7: (6, 8)}


def time_picture(code):
    pic = blank(16, 25)
    if code in TIME_CODES:
        top, bottom = TIME_CODES[code]
        stamp(pic, from_rows(TIME_DIGITS[top]), 3, 0)
        stamp(pic, from_rows(TIME_DIGITS[bottom]), 3, 13)
    return pic


# Tuplet numerals, 9 rows, slightly slanted; drawn on rows 3-11 of a 16 x 16 picture.
TUPLET_DIGITS = {
    3: [
        "..####.",
        ".##..##",
        ".....##",
        "....##.",
        "..###..",
        "....##.",
        ".....##",
        "##..##.",
        ".####..",
    ],
    4: [
        ".....##",
        "....###",
        "...####",
        "..##.##",
        ".##..##",
        "#######",
        ".....##",
        ".....##",
        "....##.",
    ],
    5: [
        "..#####",
        "..##...",
        ".##....",
        ".#####.",
        ".....##",
        ".....##",
        ".....##",
        "##..##.",
        ".####..",
    ],
    6: [
        "...###.",
        "..##...",
        ".##....",
        ".#####.",
        "##...##",
        "##...##",
        "##...##",
        "##..##.",
        ".####..",
    ],
    7: [
        "#######",
        ".....##",
        "....##.",
        "....##.",
        "...##..",
        "...##..",
        "..##...",
        "..##...",
        ".##....",
    ],
}


def tuplet_picture(n):
    pic = blank(16, 16)
    stamp(pic, from_rows(TUPLET_DIGITS[n]), 5, 3)
    return pic


# --- everything ----------------------------------------------------------------------------

KIND_NAMES = {1: "whole", 2: "half", 3: "quarter", 4: "eighth", 5: "sixteenth", 6: "thirtysecond"}


def all_pictures():
    pics = {}
    for kind, name in KIND_NAMES.items():
        pics[f"note_up_{name}"] = note_picture(kind, False)
        pics[f"note_down_{name}"] = note_picture(kind, True)
    rests = [REST_WHOLE, REST_HALF, REST_QUARTER, REST_EIGHTH, REST_SIXTEENTH, REST_THIRTYSECOND]
    for (kind, name), rest in zip(KIND_NAMES.items(), rests):
        pics[f"rest_{name}"] = rest
    pics["natural"] = NATURAL
    pics["sharp"] = SHARP
    pics["flat"] = FLAT
    pics["dot"] = DOT
    pics["double_dot"] = DOUBLE_DOT
    pics["bar_line"] = bar_line()
    pics["row_end"] = row_end()
    pics["final_bar"] = final_bar()
    pics["head_whole_left"] = head_piece(HEAD_WHOLE, 1)
    pics["head_whole_right"] = head_piece(HEAD_WHOLE, 7)
    # A chord's stem line runs from the lowest head's middle to the highest head's top row and
    # the flag picture starts above (stem up) or below (stem down) them: the pieces carry the
    # stem through the rows the line leaves out (the top rows of stem-up heads, the bottom rows
    # of the lowest stem-down head) and through the whole of a stem-up head on the right.
    pics["head_half_up_left"] = head_piece(HEAD_HALF, 2, range(3))
    pics["head_half_up_right"] = head_piece(HEAD_HALF, 7, range(5))
    pics["head_half_down_left"] = head_piece(HEAD_HALF, 2)
    pics["head_half_down_right"] = head_piece(HEAD_HALF, 7, range(2, 5))
    pics["head_filled_up_left"] = head_piece(HEAD_FILLED, 2, range(3))
    pics["head_filled_up_right"] = head_piece(HEAD_FILLED, 7, range(5))
    pics["head_filled_down_left"] = head_piece(HEAD_FILLED, 2)
    pics["head_filled_down_right"] = head_piece(HEAD_FILLED, 7, range(2, 5))
    for n in range(3, 8):
        pics[f"tuplet_{n}"] = tuplet_picture(n)
    pics.update(key_pictures())
    for code in range(8):
        pics[f"time_{code}"] = time_picture(code)
    pics["caret"] = [[1] for _ in range(108)]
    return pics


# The score view's mouse pointer: a vertical bar, black with a white rim, hot spot (15, 15).
SCORE_CURSOR_ROWS = (
    [" " * 32] * 5
    + [" " * 13 + "XXXXX" + " " * 14]
    + [" " * 13 + "X...X" + " " * 14]
    + [" " * 13 + "XX.XX" + " " * 14]
    + [" " * 14 + "X.X" + " " * 15] * 16
    + [" " * 13 + "XX.XX" + " " * 14]
    + [" " * 13 + "X...X" + " " * 14]
    + [" " * 13 + "XXXXX" + " " * 14]
    + [" " * 32] * 5
)


def write_cursor_xpm(path):
    lines = ["/* XPM */", "static const char *score_cursor[] = {", '"32 32 3 1 15 15",',
             '"  c None",', '". c #000000",', '"X c #FFFFFF",']
    rows = SCORE_CURSOR_ROWS
    assert len(rows) == 32 and all(len(r) == 32 for r in rows)
    for i, r in enumerate(rows):
        lines.append('"' + r + '"' + ("," if i < 31 else ""))
    lines.append("};")
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


def write_pbm(path, name, pic):
    w, h = size(pic)
    lines = ["P1", f"# {name}", f"{w} {h}"]
    for row in pic:
        lines.append("".join("1" if v else "0" for v in row))
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


def write_png(path, width, height, rgb_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgb_rows)
    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def preview(pics, path, scale):
    names = list(pics)
    pad = 4
    cols = 10
    cell_w = max(size(p)[0] for p in pics.values()) + pad
    cell_h = max(size(p)[1] for p in pics.values()) + pad
    rows_n = math.ceil(len(names) / cols)
    W, H = cols * cell_w * scale, rows_n * cell_h * scale
    img = [[200] * (W * 3) for _ in range(H)]
    for i, name in enumerate(names):
        pic = pics[name]
        w, h = size(pic)
        ox = (i % cols) * cell_w * scale
        oy = (i // cols) * cell_h * scale
        for y in range(h * scale):
            for x in range(w * scale):
                v = 0 if pic[y // scale][x // scale] else 255
                if v == 255 and (x % scale == 0 or y % scale == 0):
                    v = 235
                o = (ox + x) * 3
                img[oy + y][o:o + 3] = [v, v, v]
    write_png(path, W, H, img)


def main(argv):
    pics = all_pictures()
    for name, pic in pics.items():
        write_pbm(os.path.join(HERE, name + ".pbm"), name, pic)
    write_cursor_xpm(os.path.join(HERE, "score_cursor.xpm"))
    if len(argv) >= 3 and argv[1] == "--preview":
        scale = int(argv[3]) if len(argv) > 3 else 6
        preview(pics, argv[2], scale)
    print(f"{len(pics)} pictures written to {HERE}")


if __name__ == "__main__":
    main(sys.argv)
