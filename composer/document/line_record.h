#pragma once
// The three records every part of the composer shares: one line of a song part (`LineRecord`,
// 128 bytes), the set of notes inside it (`NoteSet`, 12 bytes) and the song's settings block
// (`SongSettings`, 22 bytes).
//
// The in-memory structs have exactly the byte layout of the song part file (checked below), but
// files are read and written field by field through EncodeLine/DecodeLine and
// EncodeSettings/DecodeSettings, little-endian, so nothing depends on the host's byte order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace qor {

inline constexpr int kMaxLines = 3000;  // line records a song part holds

// Notes that a set can hold: MIDI note numbers 24..103, one bit each in five 16-bit words.
inline constexpr int kLowestNote = 24;
inline constexpr int kHighestNote = 103;
inline constexpr int kNoteWords = 5;

struct NoteSet {
    std::uint16_t count;                       // number of notes present
    std::uint16_t bits[kNoteWords];            // note n is bit (n-24)%16 of word (n-24)/16
};

// Kind codes (bits 0-3 of byte 2). A rest's code is the note code of the same value plus 6.
enum LineKind : std::uint8_t {
    kBlank = 0,
    kWholeNote = 1, kHalfNote, kQuarterNote, kEighthNote, kSixteenthNote, kThirtySecondNote,
    kWholeRest = 7, kHalfRest, kQuarterRest, kEighthRest, kSixteenthRest, kThirtySecondRest,
    kBarLine = 13,
    kBarLineEndsRow = 14,
};

// Byte 2: kind and dots.
inline constexpr std::uint8_t kKindMask = 0x0F;
inline constexpr std::uint8_t kDotsMask = 0xC0;
inline constexpr std::uint8_t kDotted = 0x40;
inline constexpr std::uint8_t kDoubleDotted = 0x80;

// Byte 3: tuplet and tie.
inline constexpr std::uint8_t kTupletKindMask = 0x0F;     // 0 none, 3..7 notes in the tuplet
inline constexpr std::uint8_t kTupletPositionMask = 0x30;
inline constexpr std::uint8_t kTupletBitsMask = 0x3F;     // kind and position together
inline constexpr std::uint8_t kTupletFirst = 0x10;
inline constexpr std::uint8_t kTupletInner = 0x20;
inline constexpr std::uint8_t kTupletLast = 0x30;
inline constexpr std::uint8_t kTieMask = 0xC0;
inline constexpr std::uint8_t kTieStart = 0x40;           // the note starts a tie chain
inline constexpr std::uint8_t kTieContinue = 0x80;        // continues the chain of the note before

inline constexpr std::size_t kVolumeCurveOffset = 29;
inline constexpr std::size_t kModulationCurveOffset = 64;
inline constexpr std::size_t kPitchBendCurveOffset = 96;

// One column of the score. The curve blocks are kept as bytes here; their inner fields belong
// to the curve code. Byte 0 of each block is the curve type, 0 = no curve.
struct LineRecord {
    std::uint16_t tempo;            // beats per minute at which this line is measured
    std::uint8_t kindDots;          // kind code (bits 0-3), dots (bits 6-7)
    std::uint8_t tupletTie;         // tuplet kind (0-3), position (4-5), tie (6-7)
    NoteSet notes;
    std::uint8_t program;           // 0..127
    std::uint8_t velocity;          // 0..127
    std::uint8_t pan;               // 0..127
    std::uint8_t modulation;        // 0..127
    std::uint8_t hold;              // damper 0..127 (the hold dialog writes 0 or 127)
    std::uint8_t reverb;            // 0..127
    std::uint8_t chorus;            // 0..127
    std::uint8_t reserved23;        // no meaning; kept as read
    std::int16_t pitchBend;         // -8192..8191, 0 = centre
    std::uint8_t gateTime;          // percent of the line's length that a note sounds, 0..100
    std::uint8_t bankVariation;     // sent as bank select with the program
    std::uint8_t volume;            // 0..127
    std::uint8_t volumeCurve[35];   // bytes 29..63
    std::uint8_t modulationCurve[32];  // bytes 64..95
    std::uint8_t pitchBendCurve[32];   // bytes 96..127
};

// Time-signature codes: 0 free, 1 2/2, 2 2/4, 3 3/4, 4 3/8, 5 4/4, 6 4/8, 7 6/8.
inline constexpr std::uint16_t kMaxTimeSignature = 7;
// Key-signature codes: 0 none, 1..7 sharps, 8..14 flats.
inline constexpr std::uint16_t kMaxKeySignature = 14;
// Song kinds.
inline constexpr std::uint16_t kRhythmSong = 0;   // played on MIDI channel 10
inline constexpr std::uint16_t kMelodySong = 1;

struct SongSettings {
    std::uint16_t tempo;            // tempo given to new lines
    std::uint16_t timeSignature;    // code, see above
    std::uint16_t keySignature;     // code, see above
    std::uint16_t kind;             // kRhythmSong or kMelodySong
    std::uint8_t program;
    std::uint8_t velocity;
    std::uint8_t pan;
    std::uint8_t modulation;
    std::uint8_t hold;
    std::uint8_t reverb;
    std::uint8_t chorus;
    std::uint8_t gateTime;          // percent
    std::uint8_t bankVariation;
    std::uint8_t reserved17;        // kept as read
    std::int16_t pitchBend;         // song default; new lines still get 0
    std::uint8_t volume;
    std::uint8_t reserved21;        // kept as read
};

inline constexpr std::size_t kLineRecordBytes = 128;
inline constexpr std::size_t kNoteSetBytes = 12;
inline constexpr std::size_t kSongSettingsBytes = 22;

static_assert(std::is_trivially_copyable_v<LineRecord> && std::is_standard_layout_v<LineRecord>);
static_assert(std::is_trivially_copyable_v<SongSettings> && std::is_standard_layout_v<SongSettings>);
static_assert(sizeof(NoteSet) == kNoteSetBytes);
static_assert(offsetof(NoteSet, count) == 0 && offsetof(NoteSet, bits) == 2);
static_assert(sizeof(LineRecord) == kLineRecordBytes);
static_assert(offsetof(LineRecord, tempo) == 0);
static_assert(offsetof(LineRecord, kindDots) == 2);
static_assert(offsetof(LineRecord, tupletTie) == 3);
static_assert(offsetof(LineRecord, notes) == 4);
static_assert(offsetof(LineRecord, program) == 16);
static_assert(offsetof(LineRecord, velocity) == 17);
static_assert(offsetof(LineRecord, pan) == 18);
static_assert(offsetof(LineRecord, modulation) == 19);
static_assert(offsetof(LineRecord, hold) == 20);
static_assert(offsetof(LineRecord, reverb) == 21);
static_assert(offsetof(LineRecord, chorus) == 22);
static_assert(offsetof(LineRecord, reserved23) == 23);
static_assert(offsetof(LineRecord, pitchBend) == 24);
static_assert(offsetof(LineRecord, gateTime) == 26);
static_assert(offsetof(LineRecord, bankVariation) == 27);
static_assert(offsetof(LineRecord, volume) == 28);
static_assert(offsetof(LineRecord, volumeCurve) == kVolumeCurveOffset);
static_assert(offsetof(LineRecord, modulationCurve) == kModulationCurveOffset);
static_assert(offsetof(LineRecord, pitchBendCurve) == kPitchBendCurveOffset);
static_assert(sizeof(SongSettings) == kSongSettingsBytes);
static_assert(offsetof(SongSettings, tempo) == 0);
static_assert(offsetof(SongSettings, timeSignature) == 2);
static_assert(offsetof(SongSettings, keySignature) == 4);
static_assert(offsetof(SongSettings, kind) == 6);
static_assert(offsetof(SongSettings, program) == 8);
static_assert(offsetof(SongSettings, velocity) == 9);
static_assert(offsetof(SongSettings, pan) == 10);
static_assert(offsetof(SongSettings, modulation) == 11);
static_assert(offsetof(SongSettings, hold) == 12);
static_assert(offsetof(SongSettings, reverb) == 13);
static_assert(offsetof(SongSettings, chorus) == 14);
static_assert(offsetof(SongSettings, gateTime) == 15);
static_assert(offsetof(SongSettings, bankVariation) == 16);
static_assert(offsetof(SongSettings, reserved17) == 17);
static_assert(offsetof(SongSettings, pitchBend) == 18);
static_assert(offsetof(SongSettings, volume) == 20);
static_assert(offsetof(SongSettings, reserved21) == 21);

// The settings of a new song: 4/4, no key signature, melody, tempo 120.
constexpr SongSettings DefaultSongSettings() {
    SongSettings s{};
    s.tempo = 120;
    s.timeSignature = 5;
    s.keySignature = 0;
    s.kind = kMelodySong;
    s.program = 0;
    s.velocity = 64;
    s.pan = 64;
    s.modulation = 0;
    s.hold = 0;
    s.reverb = 40;
    s.chorus = 0;
    s.gateTime = 65;
    s.bankVariation = 0;
    s.pitchBend = 0;
    s.volume = 127;
    return s;
}

// Field access. Every kind test masks bits 0-3 first; dots are bits 6-7 alone.
constexpr int LineKindOf(const LineRecord& l) { return l.kindDots & kKindMask; }
constexpr int LineDots(const LineRecord& l) { return (l.kindDots & kDotsMask) >> 6; }  // 0, 1, 2 (3 unused)
constexpr int TupletKind(const LineRecord& l) { return l.tupletTie & kTupletKindMask; }
constexpr std::uint8_t TupletPosition(const LineRecord& l) { return l.tupletTie & kTupletPositionMask; }
constexpr std::uint8_t TieState(const LineRecord& l) { return l.tupletTie & kTieMask; }
constexpr bool IsNoteKind(int kind) { return kind >= kWholeNote && kind <= kThirtySecondNote; }
constexpr bool IsRestKind(int kind) { return kind >= kWholeRest && kind <= kThirtySecondRest; }
constexpr bool IsMusicalKind(int kind) { return kind >= kWholeNote && kind <= kThirtySecondRest; }
constexpr bool IsBarKind(int kind) { return kind == kBarLine || kind == kBarLineEndsRow; }
constexpr bool IsNoteLine(const LineRecord& l) { return IsNoteKind(LineKindOf(l)); }
constexpr bool IsRestLine(const LineRecord& l) { return IsRestKind(LineKindOf(l)); }
constexpr bool IsMusicalLine(const LineRecord& l) { return IsMusicalKind(LineKindOf(l)); }
constexpr bool IsBarLine(const LineRecord& l) { return IsBarKind(LineKindOf(l)); }

// Makes `line` a blank line from the song's settings: kind 0, no dots, tuplet or tie, an empty
// note set, the settings' tempo and controller values, pitch bend 0 and no curves. Byte 23 and
// the curve bytes after each type byte are left as they were.
void InitLine(LineRecord& line, const SongSettings& settings);

// Adds a note to a set; with two or more notes present the note is toggled instead. A one-note
// set is never emptied. Notes outside 24..103 leave the set unchanged.
void NoteSetAdd(int note, NoteSet& set);

// Toggles a note; the set may become empty. Notes outside 24..103 leave the set unchanged.
void NoteSetToggle(int note, NoteSet& set);

// Little-endian byte images, exactly as the song part file holds them.
void EncodeLine(const LineRecord& line, std::span<std::uint8_t, kLineRecordBytes> out);
LineRecord DecodeLine(std::span<const std::uint8_t, kLineRecordBytes> in);
void EncodeSettings(const SongSettings& settings, std::span<std::uint8_t, kSongSettingsBytes> out);
SongSettings DecodeSettings(std::span<const std::uint8_t, kSongSettingsBytes> in);

}  // namespace qor
