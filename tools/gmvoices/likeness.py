#!/usr/bin/python3
"""How like the SoundFont the General MIDI voice set sounds: C4 of every program rendered by our
engine (gmvoices_play, MML with the voices of kvx.cfg) and by the fluidsynth program from the same
SoundFont, and the correlation of their long-term spectra (sox stat -freq, in dB, 40 Hz..10 kHz).

    tools/gmvoices/likeness.py [BUILD_FOLDER [SOUNDFONT]]

BUILD_FOLDER defaults to build/test; SOUNDFONT to /usr/share/sounds/sf2/TimGM6mb.sf2. Prints one
line per program and marks those below 0.8. Needs fluidsynth, sox and mido (Debian python3-mido).
"""
import math
import os
import subprocess
import sys
import tempfile

import mido

LOW_HZ, HIGH_HZ, FLOOR_DB = 40.0, 10000.0, 90.0


def programs(cfg):
    """The voice slot of each program, from the *program section of a voice-definition file."""
    slots, section = [], None
    with open(cfg, encoding="latin-1") as f:
        for line in f:
            line = line.split(";", 1)[0].strip()
            if line.startswith("*"):
                section = line[1:]
            elif line and section == "program":
                slots.append(int(line.replace(",", " ").split()[0]))
    return slots


def spectrum(wave):
    """sox's long-term power spectrum of a WAVE file mixed to mono: {frequency: dB}. sox prints
    one spectrum per window; their powers are summed."""
    out = subprocess.run(["sox", wave, "-n", "remix", "-", "stat", "-freq"],
                         capture_output=True, text=True, check=True).stderr
    power = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) != 2:
            continue
        try:
            hz, p = float(parts[0]), float(parts[1])
        except ValueError:
            continue
        if LOW_HZ <= hz <= HIGH_HZ:
            power[hz] = power.get(hz, 0.0) + p
    power = {hz: 10 * math.log10(max(p, 1e-30)) for hz, p in power.items()}
    if power:
        top = max(power.values())
        power = {hz: max(db, top - FLOOR_DB) for hz, db in power.items()}
    return power


def correlation(a, b):
    keys = sorted(set(a) & set(b))
    if len(keys) < 2:
        return float("nan")
    xs, ys = [a[k] for k in keys], [b[k] for k in keys]
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    sxx = sum((x - mx) ** 2 for x in xs)
    syy = sum((y - my) ** 2 for y in ys)
    return sxy / math.sqrt(sxx * syy) if sxx > 0 and syy > 0 else float("nan")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/test"
    font = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/sounds/sf2/TimGM6mb.sf2"
    data = os.path.join(build, "share", "kvxwin")
    cfg = os.path.join(data, "kvx.cfg")
    play = os.path.join(build, "bin", "gmvoices_play")
    slots = programs(cfg)
    low = []
    with tempfile.TemporaryDirectory() as tmp:
        for program, slot in enumerate(slots):
            mml = os.path.join(tmp, "c4.mml")
            with open(mml, "w", newline="") as f:
                # MML o4c is C4; c2 lasts about a second, the rests leave two for the release.
                f.write("T120,192\r\nA @%d o4 c2 r1\r\n" % slot)
            ours = os.path.join(tmp, "ours.wav")
            subprocess.run([play, mml, cfg, data, ours], check=True)

            midi = mido.MidiFile(ticks_per_beat=480)
            track = mido.MidiTrack()
            midi.tracks.append(track)
            track.append(mido.Message("program_change", program=program, channel=0))
            track.append(mido.Message("note_on", note=60, velocity=100, channel=0))
            track.append(mido.Message("note_off", note=60, velocity=0, channel=0, time=936))
            track.append(mido.MetaMessage("end_of_track", time=1920))
            mid = os.path.join(tmp, "c4.mid")
            midi.save(mid)
            theirs = os.path.join(tmp, "theirs.wav")
            subprocess.run(["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", "0.5", "-r", "44100",
                            "-F", theirs, font, mid], check=True, capture_output=True)
            r = correlation(spectrum(ours), spectrum(theirs))
            mark = "  below 0.8" if not r >= 0.8 else ""
            if mark:
                low.append(program + 1)
            print("program %3d: %.3f%s" % (program + 1, r, mark), flush=True)
    print("%d of %d programs below 0.8: %s" % (len(low), len(slots), " ".join(map(str, low)) or "none"))


if __name__ == "__main__":
    main()
