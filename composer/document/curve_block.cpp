/*
 * Reads, writes and evaluates the three curve blocks stored in a line record's bytes. Each field
 * is moved byte by byte through LoadShared and StoreShared, at the offsets in kCurveLayouts
 * indexed by CurveKind. Writers and readers on different threads meet through a table of sequence
 * counts. WriteCurveBlock makes its entry odd, writes, then makes it even again. TryCurveValue
 * gives up when the entry was odd or changed during its read, and CurveValue retries until it gets
 * a value.
 */
#include "composer/document/curve_block.h"

#include "composer/document/shared_field.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

namespace qor {

namespace {

struct CurveLayout {
    std::size_t type, resolution, position, rate, base, span, phase;
};
// Rows follow CurveKind's values (0 volume, 1 modulation, 2 pitch bend), so kCurveLayouts[which]
// holds that curve's offsets.
constexpr CurveLayout kCurveLayouts[3] = {
    {29, 30, 32, 40, 48, 50, 56},       // volume
    {64, 65, 68, 72, 80, 82, 88},       // modulation
    {96, 97, 100, 104, 112, 114, 120},  // pitch bend
};

// One sequence count per block address, shared by blocks whose addresses fall on the same
// entry (a writer then only makes the other reader wait a moment). Odd while a write runs.
std::array<std::atomic<std::uint32_t>, 256> gSequences{};

std::atomic<std::uint32_t>& sequenceOf(const LineRecord& line, CurveKind which) {
    const auto address = reinterpret_cast<std::uintptr_t>(&line);
    // Records side by side in an array differ by one in address / sizeof(LineRecord), so their
    // entries lie three apart. The three curves of one record take three neighbouring entries, all
    // modulo 256.
    return gSequences[((address / sizeof(LineRecord)) * 3 + static_cast<std::size_t>(which)) % gSequences.size()];
}

std::uint8_t* recordBytes(LineRecord& line) { return reinterpret_cast<std::uint8_t*>(&line); }
const std::uint8_t* recordBytes(const LineRecord& line) { return reinterpret_cast<const std::uint8_t*>(&line); }

// Byte by byte, little-endian: every byte a relaxed atomic of its own, aligned wherever the
// record lies.
std::uint64_t readLE(const LineRecord& line, std::size_t offset, int bytes) {
    const std::uint8_t* p = recordBytes(line) + offset;
    std::uint64_t v = 0;
    // The highest byte is read first and shifted down: bytes 34 12 at the offset give 0x1234.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | LoadShared(p[i]);
    return v;
}

void writeLE(LineRecord& line, std::size_t offset, int bytes, std::uint64_t v) {
    std::uint8_t* p = recordBytes(line) + offset;
    // Lowest byte first, each store taking the next eight bits of v.
    for (int i = 0; i < bytes; ++i, v >>= 8)
        StoreShared(p[i], static_cast<std::uint8_t>(v));
}

int plainValue(const LineRecord& line, CurveKind which) {
    switch (which) {
    case kVolumeCurve: return LoadShared(line.volume);
    case kModulationCurve: return LoadShared(line.modulation);
    case kPitchBendCurve: return LoadShared(line.pitchBend);
    }
    return 0;
}

int limitCurve(std::int64_t value, CurveKind which) {
    // Pitch bend is limited to the signed 14-bit range; volume and modulation are limited to
    // 0..127.
    if (which == kPitchBendCurve)
        return static_cast<int>(std::clamp<std::int64_t>(value, -8192, 8191));
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, 127));
}

int validType(int type) { return (type >= 1 && type <= 4) ? type : 0; }

}  // namespace

CurveBlock ReadCurveBlock(const LineRecord& line, CurveKind which) {
    const CurveLayout& l = kCurveLayouts[which];
    CurveBlock b;
    b.type = static_cast<std::uint8_t>(readLE(line, l.type, 1));
    b.resolution = static_cast<std::uint8_t>(readLE(line, l.resolution, 1));
    b.position = static_cast<std::uint32_t>(readLE(line, l.position, 4));
    b.rate = std::bit_cast<double>(readLE(line, l.rate, 8));
    b.base = static_cast<std::int16_t>(readLE(line, l.base, 2));
    b.span = static_cast<std::int16_t>(readLE(line, l.span, 2));
    b.phase = std::bit_cast<double>(readLE(line, l.phase, 8));
    return b;
}

void WriteCurveBlock(LineRecord& line, CurveKind which, const CurveBlock& b) {
    const CurveLayout& l = kCurveLayouts[which];
    std::atomic<std::uint32_t>& seq = sequenceOf(line, which);
    seq.fetch_add(1, std::memory_order_relaxed);  // odd: a write runs
    // The release fence orders the odd count ahead of the field stores that follow.
    std::atomic_thread_fence(std::memory_order_release);
    writeLE(line, l.type, 1, b.type);
    writeLE(line, l.resolution, 1, b.resolution);
    writeLE(line, l.position, 4, b.position);
    writeLE(line, l.rate, 8, std::bit_cast<std::uint64_t>(b.rate));
    writeLE(line, l.base, 2, static_cast<std::uint16_t>(b.base));
    writeLE(line, l.span, 2, static_cast<std::uint16_t>(b.span));
    writeLE(line, l.phase, 8, std::bit_cast<std::uint64_t>(b.phase));
    seq.fetch_add(1, std::memory_order_release);  // even again: published
}

int CurveType(const LineRecord& line, CurveKind which) {
    return validType(static_cast<int>(readLE(line, kCurveLayouts[which].type, 1)));
}

int CurveResolutionMs(const LineRecord& line, CurveKind which) {
    const int res = static_cast<int>(readLE(line, kCurveLayouts[which].resolution, 1));
    // Stored values outside 10..50, 0 included, become 10, so callers never get a zero interval.
    return (res >= 10 && res <= 50) ? res : 10;
}

int EvaluateCurve(const CurveBlock& b, double t, CurveKind which) {
    double term = 0;
    switch (b.type) {
    // Example for type 1: rate 0.5 at t 100 gives 50, and base 20 makes 70, which is within range
    // for volume.
    case 1: term = b.rate * t; break;
    case 2: term = b.rate * t * t; break;
    case 3: term = (1.0 - std::exp(-b.rate * t)) * b.span; break;
    case 4: term = std::sin(b.rate * t - b.phase) * b.span; break;
    // Types outside 1..4 give 0 limited to the kind's range, without the base.
    default: return limitCurve(0, which);
    }
    // A block read from a file may hold any bits: NaN and infinities give the base alone, huge
    // values are limited before the conversion to an integer.
    if (!std::isfinite(term))
        term = 0;
    term = std::clamp(term, -1.0e9, 1.0e9);
    return limitCurve(static_cast<std::int64_t>(std::trunc(term)) + b.base, which);
}

std::optional<int> TryCurveValue(const LineRecord& line, std::uint32_t ms, CurveKind which) {
    const std::atomic<std::uint32_t>& seq = sequenceOf(line, which);
    // An odd count means a write is under way, and a count that changes during the read means a
    // write ran meanwhile; either case gives nullopt instead of a mixed block.
    const std::uint32_t before = seq.load(std::memory_order_acquire);
    if (before & 1u)
        return std::nullopt;
    const CurveBlock b = ReadCurveBlock(line, which);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (seq.load(std::memory_order_relaxed) != before)
        return std::nullopt;
    // A stored type outside 1..4 falls back to the line's plain value, limited like a curve.
    if (validType(b.type) == 0)
        return limitCurve(plainValue(line, which), which);
    // position + ms wraps in 32 bits before it becomes a double: position 1000 and ms 250 give t
    // 1250.
    const double t = static_cast<double>(static_cast<std::uint32_t>(b.position + ms));
    return EvaluateCurve(b, t, which);
}

int CurveValue(const LineRecord& line, std::uint32_t ms, CurveKind which) {
    // Loops until one read finishes with the count even and unchanged.
    for (;;) {
        if (const std::optional<int> v = TryCurveValue(line, ms, which))
            return *v;
    }
}

}  // namespace qor
