#pragma once
// The curve blocks inside a line record: their layout, reading and writing them, and the value
// of a line's curve at a time after the line's start. The player, the effect sheet's function
// page and preview, the effect palette and the MIDI file export all use this one codec and one
// evaluation.
//
// Layout (little-endian, offsets in the record; the bytes between the fields are gaps that are
// never written):
//
//   field       volume  modulation  pitch bend
//   type  u8      29        64          96      0 none, 1 line, 2 parabola, 3 exp, 4 sine
//   resolution    30        65          97      update interval in ms, 10..50
//   position u32  32        68         100      ms from the start of the curve's first line
//   rate  f64     40        72         104
//   base  i16     48        80         112
//   span  i16     50        82         114
//   phase f64     56        88         120
//
// Threads: a window may rewrite a block (WriteCurveBlock) while the player's timer thread
// evaluates it (a test play of the effect sheet). Every byte goes through a relaxed atomic, and
// each block is published under a sequence count: a reader that sees a write under way or
// finished meanwhile gets no value (TryCurveValue) and keeps the last one it sent.

#include "composer/document/line_record.h"

#include <cstdint>
#include <optional>

namespace qor {

// Curves: 0 volume, 1 modulation, 2 pitch bend.
enum CurveKind { kVolumeCurve = 0, kModulationCurve = 1, kPitchBendCurve = 2 };

struct CurveBlock {
    std::uint8_t type = 0;
    std::uint8_t resolution = 10;
    std::uint32_t position = 0;
    double rate = 0;
    std::int16_t base = 0;
    std::int16_t span = 0;
    double phase = 0;
    friend bool operator==(const CurveBlock&, const CurveBlock&) = default;
};

// The fields as stored (no repair). Not consistent while another thread writes the block; use
// TryCurveValue there.
CurveBlock ReadCurveBlock(const LineRecord& line, CurveKind which);
// Writes every field; the gap bytes keep what they held.
void WriteCurveBlock(LineRecord& line, CurveKind which, const CurveBlock& block);

// The curve type of a line, 0 when it has none (types outside 1..4 count as none).
int CurveType(const LineRecord& line, CurveKind which);
// Update interval of the curve in ms: 10..50 (other stored values count as 10).
int CurveResolutionMs(const LineRecord& line, CurveKind which);
// The curve's value `ms` after the line's start, limited to 0..127 (volume, modulation) or
// -8192..8191 (pitch bend); the line's plain value when it has no curve. Waits out a write under
// way on another thread.
int CurveValue(const LineRecord& line, std::uint32_t ms, CurveKind which);
// As CurveValue, but nullopt instead of waiting while the block is being written.
std::optional<int> TryCurveValue(const LineRecord& line, std::uint32_t ms, CurveKind which);
// The value of a block's formula (types 1..4) at curve time T, limited to the kind's range;
// non-finite and huge terms saturate.
int EvaluateCurve(const CurveBlock& block, double t, CurveKind which);

}  // namespace qor
