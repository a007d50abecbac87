#!/usr/bin/python3
# Reads the score editor's reference song files by their bytes alone and checks that each holds
# the lines its edit must leave (the notation of score_golden_test.cpp), with the song's settings
# block and, on every line, the other fields of a new line from the default settings.
# Usage: check_references.py DIR; exit status 1 on any difference.
import os
import struct
import sys

VALUES = "whqest"
# tempo, program, pan, modulation, hold, reverb, chorus, byte 23, pitch bend, gate, bank, volume
LINE_DEFAULTS = (120, 0, 64, 0, 0, 40, 0, 0, 0, 65, 0, 127)
# tempo, time, key, kind, program, velocity, pan, modulation, hold, reverb, chorus, gate, bank,
# byte 17, pitch bend, volume, byte 21
SETTINGS = (120, 5, 0, 1, 0, 64, 64, 0, 0, 40, 0, 65, 0, 0, 0, 127, 0)

EXPECTED = {
    # name: (lines, settings velocity)
    "cut_between_triplets.qor": ("e60 e64^s q64^c", 64),
    "paste_into_other_part.qor": ("q70 q60^s:v99 q60^c:v99 | q72", 10),
    "paste_two_row_ends.qor": ("q60 q60 q61 / q62 / q63 q61 / q62 / q63", 64),
    "paste_before_triplet_second.qor": ("q60 q61 e62 q61 e62 e63 e64 q65", 64),
    "note_to_rest_tie_chain.qor": ("q60 rq60 | q60^s q60^c", 64),
}


def describe(b):
    tempo, kind_dots, tuplet_tie = struct.unpack_from("<HBB", b, 0)
    count, *bits = struct.unpack_from("<H5H", b, 4)
    kind = kind_dots & 15
    notes = [n for n in range(24, 104) if bits[(n - 24) // 16] >> ((n - 24) % 16) & 1]
    problems = []
    if count != len(notes):
        problems.append("note count %d for %d notes" % (count, len(notes)))
    if kind == 13:
        s = "|"
    elif kind == 14:
        s = "/"
    elif 1 <= kind <= 6:
        s = VALUES[kind - 1]
    elif 7 <= kind <= 12:
        s = "r" + VALUES[kind - 7]
    else:
        s = "?%d" % kind
    s += "+".join(map(str, notes))
    if tuplet_tie & 0x3F:
        s += "~%d%s" % (tuplet_tie & 15, " fil"[(tuplet_tie >> 4) & 3])
    if tuplet_tie >> 6:
        s += "^" + " scx"[tuplet_tie >> 6]
    program, velocity, pan, mod, hold, reverb, chorus, r23, bend, gate, bank, volume = struct.unpack_from("<8BhBBB", b, 16)
    if velocity != 64:
        s += ":v%d" % velocity
    if (tempo, program, pan, mod, hold, reverb, chorus, r23, bend, gate, bank, volume) != LINE_DEFAULTS:
        problems.append("other fields changed")
    if b[29:] != bytes(99):
        problems.append("curve bytes set")
    return s, problems


def check(path, lines, velocity):
    data = open(path, "rb").read()
    magic, version, count = struct.unpack_from("<4sHH", data, 0)
    if magic != b"QOR\0" or version != 24 or len(data) != 30 + 128 * count:
        return ["bad header or size"]
    problems = []
    settings = struct.unpack_from("<4H10BhBB", data, 8)
    if settings != SETTINGS[:5] + (velocity,) + SETTINGS[6:]:
        problems.append("settings %s" % (settings,))
    got = []
    for i in range(count):
        s, p = describe(data[30 + 128 * i: 158 + 128 * i])
        got.append(s)
        problems += ["line %d: %s" % (i, x) for x in p]
    if " ".join(got) != lines:
        problems.append("lines %s, expected %s" % (" ".join(got), lines))
    return problems


def main():
    failed = False
    for name, (lines, velocity) in EXPECTED.items():
        problems = check(os.path.join(sys.argv[1], name), lines, velocity)
        print(name, "OK" if not problems else "; ".join(problems))
        failed = failed or bool(problems)
    sys.exit(1 if failed else 0)


main()
