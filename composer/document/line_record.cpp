/*
 * Keeps a line's held notes as a bit set with a count, and converts line records and song settings
 * to and from their fixed-size byte layouts. InitLine seeds a line from the song settings.
 * NoteSetAdd and NoteSetToggle use noteBit to find a note's word and bit, and keep `count` in step
 * with the bits. The encode and decode functions use the same offsets, with 16-bit fields going
 * through put16 and get16, so decoding an encoded record gives back every field, reserved bytes
 * included.
 */
#include "composer/document/line_record.h"

#include "composer/document/little_endian.h"
#include "composer/document/midi_helpers.h"

#include <algorithm>

namespace qor {
namespace {

// Word index and bit of a note; false when the note cannot be held.
bool noteBit(int note, int& word, std::uint16_t& bit) {
    // A note outside kLowestNote..kHighestNote is refused before any bit is touched, so callers
    // need no range check of their own.
    if (note < kLowestNote || note > kHighestNote) return false;
    const int i = note - kLowestNote;
    // Sixteen notes go in each word, so i = 21 lands in word 1 at bit 1 << 5.
    word = i / 16;
    bit = static_cast<std::uint16_t>(1u << (i % 16));
    return true;
}

// Flips the bit, then reads it back. If it is now set, the note was just added and the count
// grows; if it is clear, the note was removed and the count shrinks.
void flip(NoteSet& set, int word, std::uint16_t bit) {
    set.bits[word] ^= bit;
    if (set.bits[word] & bit) {
        ++set.count;
    } else {
        --set.count;
    }
}

}  // namespace

// Only the first byte of each curve is zeroed; the rest of each curve keeps what the record
// already held. Tempo and the other controls take the song's values, but pitch bend starts at 0
// rather than the settings' value.
void InitLine(LineRecord& line, const SongSettings& settings) {
    NoteSetClear(line.notes);
    line.kindDots = 0;
    line.tupletTie = 0;
    line.tempo = settings.tempo;
    line.program = settings.program;
    line.velocity = settings.velocity;
    line.pan = settings.pan;
    line.modulation = settings.modulation;
    line.hold = settings.hold;
    line.reverb = settings.reverb;
    line.chorus = settings.chorus;
    line.gateTime = settings.gateTime;
    line.bankVariation = settings.bankVariation;
    line.volume = settings.volume;
    line.pitchBend = 0;
    line.volumeCurve[0] = 0;
    line.modulationCurve[0] = 0;
    line.pitchBendCurve[0] = 0;
}

void NoteSetAdd(int note, NoteSet& set) {
    int w;
    std::uint16_t b;
    if (!noteBit(note, w, b)) return;
    if (set.count == 0) {
        set.bits[w] = b;  // only the note's own word is rewritten
        set.count = 1;
    } else if (set.count == 1) {
        if (!(set.bits[w] & b)) {
            set.bits[w] |= b;
            set.count = 2;
        }
    } else {
        flip(set, w, b);
    }
}

void NoteSetToggle(int note, NoteSet& set) {
    int w;
    std::uint16_t b;
    if (!noteBit(note, w, b)) return;
    // When the set is empty, the word is written directly, as NoteSetAdd does.
    if (set.count == 0) {
        set.bits[w] = b;
        set.count = 1;
    } else {
        flip(set, w, b);
    }
}

void EncodeLine(const LineRecord& line, std::span<std::uint8_t, kLineRecordBytes> out) {
    std::uint8_t* p = out.data();
    put16(p + 0, line.tempo);
    p[2] = line.kindDots;
    p[3] = line.tupletTie;
    put16(p + 4, line.notes.count);
    for (int i = 0; i < kNoteWords; ++i) put16(p + 6 + 2 * i, line.notes.bits[i]);
    p[16] = line.program;
    p[17] = line.velocity;
    p[18] = line.pan;
    p[19] = line.modulation;
    p[20] = line.hold;
    p[21] = line.reverb;
    p[22] = line.chorus;
    p[23] = line.reserved23;
    // Pitch bend is signed. Its bits are stored as an unsigned 16-bit value and DecodeLine casts
    // them back, so -1 is stored as 0xFFFF and read back as -1.
    put16(p + 24, static_cast<std::uint16_t>(line.pitchBend));
    p[26] = line.gateTime;
    p[27] = line.bankVariation;
    p[28] = line.volume;
    std::copy(std::begin(line.volumeCurve), std::end(line.volumeCurve), p + kVolumeCurveOffset);
    std::copy(std::begin(line.modulationCurve), std::end(line.modulationCurve), p + kModulationCurveOffset);
    std::copy(std::begin(line.pitchBendCurve), std::end(line.pitchBendCurve), p + kPitchBendCurveOffset);
}

LineRecord DecodeLine(std::span<const std::uint8_t, kLineRecordBytes> in) {
    const std::uint8_t* p = in.data();
    LineRecord line{};
    line.tempo = get16(p + 0);
    line.kindDots = p[2];
    line.tupletTie = p[3];
    line.notes.count = get16(p + 4);
    for (int i = 0; i < kNoteWords; ++i) line.notes.bits[i] = get16(p + 6 + 2 * i);
    line.program = p[16];
    line.velocity = p[17];
    line.pan = p[18];
    line.modulation = p[19];
    line.hold = p[20];
    line.reverb = p[21];
    line.chorus = p[22];
    line.reserved23 = p[23];
    line.pitchBend = static_cast<std::int16_t>(get16(p + 24));
    line.gateTime = p[26];
    line.bankVariation = p[27];
    line.volume = p[28];
    // Each curve's length is the distance from its offset to the next curve's offset; the last
    // curve runs to the end of the record.
    std::copy(p + kVolumeCurveOffset, p + kModulationCurveOffset, line.volumeCurve);
    std::copy(p + kModulationCurveOffset, p + kPitchBendCurveOffset, line.modulationCurve);
    std::copy(p + kPitchBendCurveOffset, p + kLineRecordBytes, line.pitchBendCurve);
    return line;
}

void EncodeSettings(const SongSettings& s, std::span<std::uint8_t, kSongSettingsBytes> out) {
    std::uint8_t* p = out.data();
    put16(p + 0, s.tempo);
    put16(p + 2, s.timeSignature);
    put16(p + 4, s.keySignature);
    put16(p + 6, s.kind);
    p[8] = s.program;
    p[9] = s.velocity;
    p[10] = s.pan;
    p[11] = s.modulation;
    p[12] = s.hold;
    p[13] = s.reverb;
    p[14] = s.chorus;
    p[15] = s.gateTime;
    p[16] = s.bankVariation;
    p[17] = s.reserved17;
    put16(p + 18, static_cast<std::uint16_t>(s.pitchBend));
    p[20] = s.volume;
    p[21] = s.reserved21;
}

SongSettings DecodeSettings(std::span<const std::uint8_t, kSongSettingsBytes> in) {
    const std::uint8_t* p = in.data();
    SongSettings s{};
    s.tempo = get16(p + 0);
    s.timeSignature = get16(p + 2);
    s.keySignature = get16(p + 4);
    s.kind = get16(p + 6);
    s.program = p[8];
    s.velocity = p[9];
    s.pan = p[10];
    s.modulation = p[11];
    s.hold = p[12];
    s.reverb = p[13];
    s.chorus = p[14];
    s.gateTime = p[15];
    s.bankVariation = p[16];
    s.reserved17 = p[17];
    s.pitchBend = static_cast<std::int16_t>(get16(p + 18));
    s.volume = p[20];
    s.reserved21 = p[21];
    return s;
}

}  // namespace qor
