#!/usr/bin/env python3
"""Makes a cue/bin CD image for tests: audio tracks made with sox, optional data tracks.

Each audio track carries its own signal so that a test can tell tracks apart:
  tone   a steady sine per channel, distinct for every track (left and right differ too)
  click  a short 1 kHz click at the start of every second, louder on later tracks

Variants (--variant):
  plain       --tracks audio tracks (default 3); --lengths 5,7.5,4.2 gives each its own length
  one         a single audio track
  many        41 audio tracks (more with --tracks)
  pregap      audio tracks whose INDEX 00 pregaps of silence lie in the bin file
              (track 1 has a 1 s pregap, every later track a 2 s one)
  data-first  a MODE1/2352 data track, then the audio tracks
  data-last   the audio tracks, then a MODE1/2352 data track

Writes NAME.cue, NAME.bin and NAME.layout into the folder of the given base path. The layout
has one line per track, "track NUMBER audio|data INDEX00 INDEX01" in sectors from the start of
the bin file (INDEX00 is -1 without a pregap), and a last line "leadout SECTORS". sox is started with an argument vector, never through a shell.
"""

import argparse
import os
import subprocess
import sys

RATE = 44100
FRAMES_PER_SECTOR = 588          # stereo 16-bit frames in one 2352-byte sector
SECTOR_BYTES = 2352
SECTORS_PER_SECOND = 75


def msf(sectors):
    """Cue sheet time mm:ss:ff for a sector offset into the file."""
    return "%02d:%02d:%02d" % (sectors // (60 * 75), (sectors // 75) % 60, sectors % 75)


def tone_hz(track):
    left = 300 + 23 * track
    return left, left * 3 // 2


def run_sox(args):
    try:
        subprocess.run(["sox", "-D", "-R"] + args, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    except FileNotFoundError:
        sys.exit("make_cd_image: sox is not installed")
    except subprocess.CalledProcessError as e:
        sys.exit("make_cd_image: sox failed: " + e.stderr.decode(errors="replace").strip())


def audio_bytes(track, sectors, signal, workdir):
    """Little-endian stereo 16-bit PCM of exactly `sectors` sectors."""
    frames = sectors * FRAMES_PER_SECTOR
    raw = os.path.join(workdir, "track%02d.raw" % track)
    out = ["-r", str(RATE), "-c", "2", "-n",
           "-r", str(RATE), "-c", "2", "-b", "16", "-e", "signed-integer", "-L", "-t", "raw", raw]
    if signal == "tone":
        left, right = tone_hz(track)
        run_sox(out + ["synth", "%ds" % frames, "sine", str(left), "sine", str(right), "vol", "0.5"])
    else:
        seconds = (frames + RATE - 1) // RATE
        click = 220
        level = min(0.9, 0.2 + 0.02 * track)
        run_sox(out + ["synth", "%ds" % click, "sine", "1000", "sine", "1000", "vol", "%.3f" % level,
                       "pad", "0", "%ds" % (RATE - click), "repeat", str(max(0, seconds - 1))])
    with open(raw, "rb") as f:
        data = f.read()
    os.remove(raw)
    want = frames * 4
    return data[:want] + bytes(max(0, want - len(data)))


def data_bytes(first_lba, sectors):
    """MODE1/2352 sectors: sync, BCD header, 2048 bytes of a pattern, zeroed EDC/ECC."""
    out = bytearray()
    sync = b"\x00" + b"\xff" * 10 + b"\x00"
    for i in range(sectors):
        a = first_lba + i + 150
        bcd = lambda v: ((v // 10) << 4) | (v % 10)
        header = bytes([bcd(a // 4500), bcd((a // 75) % 60), bcd(a % 75), 1])
        user = bytes(((i + k) * 7) & 0xFF for k in range(2048))
        out += sync + header + user + bytes(SECTOR_BYTES - 16 - 2048)
    return bytes(out)


def layout(args):
    """List of (type, pregap sectors, sectors) per track."""
    seconds = lambda s: int(round(s * SECTORS_PER_SECOND))
    n = args.tracks
    if args.variant == "one":
        n = 1
    elif args.variant == "many":
        n = max(n, 41) if args.tracks_given else 41
    audio_len = seconds(args.seconds)
    tracks = [("audio", 0, audio_len) for _ in range(n)]
    if args.lengths:
        # Half a sector rounds up, so 7.5 s is 563 sectors.
        tracks = [("audio", 0, int(s * SECTORS_PER_SECOND + 0.5)) for s in args.lengths]
    if args.variant == "pregap":
        p = seconds(args.pregap_seconds)
        tracks = [("audio", seconds(1) if i == 0 else p, audio_len) for i in range(n)]
    elif args.variant == "data-first":
        tracks = [("data", 0, seconds(args.data_seconds))] + tracks
    elif args.variant == "data-last":
        tracks = tracks + [("data", 0, seconds(args.data_seconds))]
    return tracks


def main():
    p = argparse.ArgumentParser(description="Make a cue/bin CD image from sox tones.")
    p.add_argument("base", help="output path without extension, e.g. /tmp/disc")
    p.add_argument("--variant", default="plain",
                   choices=["plain", "one", "many", "pregap", "data-first", "data-last"])
    p.add_argument("--tracks", type=int, default=None, help="number of audio tracks (1..99)")
    p.add_argument("--seconds", type=float, default=3.0, help="length of each audio track")
    p.add_argument("--lengths", default=None,
                   help="comma-separated seconds, one audio track each (instead of --tracks/--seconds)")
    p.add_argument("--signal", default="tone", choices=["tone", "click"])
    p.add_argument("--pregap-seconds", type=float, default=2.0)
    p.add_argument("--data-seconds", type=float, default=3.0)
    args = p.parse_args()
    args.tracks_given = args.tracks is not None
    if args.tracks is None:
        args.tracks = 3
    if not 1 <= args.tracks <= 99:
        sys.exit("make_cd_image: --tracks must be 1..99")
    if args.lengths is not None:
        try:
            args.lengths = [float(v) for v in args.lengths.split(",")]
        except ValueError:
            sys.exit("make_cd_image: --lengths takes seconds separated by commas")
        if not 1 <= len(args.lengths) <= 99 or any(not 0 < v <= 600 for v in args.lengths):
            sys.exit("make_cd_image: --lengths takes 1..99 lengths above 0 and at most 600 seconds")
    if not 0 < args.seconds <= 600 or not 0 < args.data_seconds <= 600:
        sys.exit("make_cd_image: track lengths must be above 0 and at most 600 seconds")

    tracks = layout(args)
    if len(tracks) > 99:
        sys.exit("make_cd_image: a disc holds at most 99 tracks")
    base = os.path.abspath(args.base)
    folder, name = os.path.dirname(base), os.path.basename(base)
    os.makedirs(folder, exist_ok=True)
    bin_name = name + ".bin"

    cue = ['FILE "%s" BINARY' % bin_name]
    layout_lines = []
    lba = 0
    with open(os.path.join(folder, bin_name), "wb") as out:
        for number, (kind, pregap, sectors) in enumerate(tracks, start=1):
            cue.append("  TRACK %02d %s" % (number, "AUDIO" if kind == "audio" else "MODE1/2352"))
            index00 = -1
            if pregap:
                cue.append("    INDEX 00 %s" % msf(lba))
                index00 = lba
                out.write(bytes(pregap * SECTOR_BYTES))
                lba += pregap
            cue.append("    INDEX 01 %s" % msf(lba))
            layout_lines.append("track %d %s %d %d" % (number, kind, index00, lba))
            if kind == "audio":
                out.write(audio_bytes(number, sectors, args.signal, folder))
            else:
                out.write(data_bytes(lba, sectors))
            lba += sectors
    layout_lines.append("leadout %d" % lba)
    with open(os.path.join(folder, name + ".cue"), "w", newline="\r\n") as f:
        f.write("\n".join(cue) + "\n")
    with open(os.path.join(folder, name + ".layout"), "w") as f:
        f.write("\n".join(layout_lines) + "\n")


if __name__ == "__main__":
    main()
