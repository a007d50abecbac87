/*
 * Turns each member's line records into Standard MIDI File track events and writes the whole file.
 * WriteStandardMidiFile writes the header and a conductor chunk. For each of the 16 members it
 * then runs TrackEventWriter::WriteTrackEvents twice: first with no sink to learn the chunk
 * length, then into the sink, and it fails if the two counts differ. Inside a track, time not yet
 * written builds up in a pending tick count that the next event's delta takes, and controller
 * changes go out at delta 0 ahead of it. Out counts every byte, buffers and forwards the bytes
 * when it has a sink, and latches the first failed write.
 */
#include "composer/document/smf_export.h"

#include "composer/document/companion_midi.h"
#include "composer/document/midi_helpers.h"
#include "platform/files/files.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qor {

namespace {

// Indexed by the song's key signature code: codes 0..7 give 0..7 sharps and 8..14 give 1..7 flats
// as negative values, which reach the key signature event as their two's-complement byte. Any
// other code gives 0.
constexpr std::array<int, 15> kKeySharpsFlats{0, 1, 2, 3, 4, 5, 6, 7, -1, -2, -3, -4, -5, -6, -7};
// Indexed by the time signature code together with kTimeExponent, giving the numerator and the
// power of two of the denominator; for example, code 5 is 4 over 2^2, that is 4/4. Code 0 writes
// no time signature event and counts as one whole rest per bar.
constexpr std::array<int, 8> kTimeNumerator{0, 2, 2, 3, 3, 4, 4, 6};
constexpr std::array<int, 8> kTimeExponent{0, 1, 2, 2, 3, 2, 3, 3};
// The zero-based channel that a rhythm song is moved to; no bank select is written on it.
constexpr std::uint8_t kRhythmChannel = 9;
constexpr int kMemberTracks = kSmfTrackCount - 1;

// Data bytes hold 7 bits, so values are clamped to 0..127: 200 becomes 127 and -5 becomes 0.
std::uint8_t data7(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 127)); }

// An out-of-range code falls back to 0, so the result can always index both time tables.
int timeCode(const SongSettings& s) { return s.timeSignature < kTimeNumerator.size() ? s.timeSignature : 0; }

// Writes the low `bytes` bytes of v, most significant first, as SMF chunk lengths and the division
// need.
void putBE(std::uint8_t* p, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) p[i] = static_cast<std::uint8_t>(v & 0xFF);
}

}  // namespace

// Splits the value into 7-bit groups, low group first, then writes them high group first with bit
// 7 set on all but the last. Example: 200 gives groups 0x48, 0x01 and is written as 0x81 0x48,
// while 0 gives the single byte 0x00. Larger values are clamped to kMaxVarLen, so there are never
// more than four groups.
int PutVarLen(std::uint8_t* out, std::uint32_t value) {
    value = std::min(value, kMaxVarLen);
    std::uint8_t groups[4];
    int n = 0;
    do {
        groups[n++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    for (int i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(groups[n - 1 - i] | (i < n - 1 ? 0x80 : 0));
    return n;
}

// Counts, and writes through a buffer when there is a sink.
class TrackEventWriter::Out {
public:
    explicit Out(ByteSink* sink) : sink_(sink) {
        if (sink_) buffer_.reserve(kBuffer);
    }
    void bytes(std::initializer_list<std::uint8_t> b) { append(b.begin(), b.size()); }
    void append(const std::uint8_t* p, std::size_t n) {
        // The count grows even without a sink or after a failure, so a counting run and a writing
        // run of the same events reach the same total; only the forwarding stops once failed_ is
        // set.
        count_ += n;
        if (!sink_ || failed_) return;
        buffer_.insert(buffer_.end(), p, p + n);
        if (buffer_.size() >= kBuffer) flush();
    }
    // A delta; one too long for four bytes is split with empty text events.
    void delta(std::uint64_t d) {
        std::uint8_t v[4];
        // Example: d = 0x10000005 writes a 0x0FFFFFFF delta followed by an empty text event, then
        // a delta of 6.
        while (d > kMaxVarLen) {
            append(v, static_cast<std::size_t>(PutVarLen(v, kMaxVarLen)));
            bytes({0xFF, 0x01, 0x00});
            d -= kMaxVarLen;
        }
        append(v, static_cast<std::size_t>(PutVarLen(v, static_cast<std::uint32_t>(d))));
    }
    void flush() {
        // The first failed Write latches failed_, so later bytes are dropped rather than written
        // after a gap.
        if (sink_ && !failed_ && !buffer_.empty() && !sink_->Write(buffer_.data(), buffer_.size())) failed_ = true;
        buffer_.clear();
    }
    std::int64_t result() {
        // Sends whatever is still buffered, so it must be called once at the end of a track to get
        // every byte out.
        flush();
        return failed_ ? -1 : static_cast<std::int64_t>(count_);
    }

private:
    static constexpr std::size_t kBuffer = 1 << 16;
    ByteSink* sink_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t count_ = 0;
    bool failed_ = false;
};

std::uint64_t TrackEventWriter::MsToTicks(std::uint64_t ms) const {
    // d is the number of milliseconds per quarter note, at least 1, and ticks = timeBase × ms / d
    // rounded half up. Example: at 500000 µs per quarter and 96 ticks, 100 ms gives 9600 / 500 =
    // 19 remainder 100; 100 is below 250, so the result is 19.
    const std::uint64_t d = std::max<std::uint64_t>(quarterUs_ / 1000, 1);
    const std::uint64_t p = static_cast<std::uint64_t>(timeBase_) * ms;
    return p / d + (p % d >= d / 2 ? 1 : 0);
}

std::uint64_t TrackEventWriter::TicksToMs(std::uint64_t ticks) const {
    // Rounds down: at 500 ms per quarter and 96 ticks, 96 ticks give 500 ms and 1 tick gives 5 ms.
    return (quarterUs_ / 1000) * ticks / static_cast<std::uint64_t>(std::max(timeBase_, 1));
}

std::uint64_t TrackEventWriter::LineTicks(const LineRecord& line) const {
    const int kind = LineKindOf(line);
    if (!IsMusicalKind(kind) || line.tempo == 0) return 0;
    // The unit is a thirty-second note at the line's own tempo (60000 / tempo / 8 ms in integer
    // steps), converted at the member's base tempo. A line tempo that differs from the song's
    // therefore changes tick lengths, not the tempo event. Example: tempo 120 gives 62 ms, which
    // rounds to 12 ticks at 500000 µs and 96 ticks.
    const std::uint64_t t = MsToTicks((60000u / line.tempo) / 8);
    const int value = IsRestKind(kind) ? kind - 6 : kind;  // 1 whole .. 6 thirty-second
    // A whole note is 32 units and each shorter value halves that: a quarter (value 3) is 32 >> 2
    // = 8 units, which is 96 ticks in the example above.
    std::uint64_t l = (std::uint64_t{32} >> (value - 1)) * t;
    // One dot adds half the length and two dots add three quarters; both products round down.
    if (LineDots(line) == 1) l = 3 * l / 2;
    if (LineDots(line) == 2) l = 7 * l / 4;
    // In a tuplet of k, each line is cut to (k − 1) / k of its length, rounded down, and the line
    // marked first also takes the remainder l % k. Example: l = 10 and k = 3 give 6 ticks per
    // line, and 7 for the first.
    if (const int k = TupletKind(line); k >= 3 && k <= 7) {
        const std::uint64_t shortened = (static_cast<std::uint64_t>(k) - 1) * l / static_cast<std::uint64_t>(k);
        l = shortened + (TupletPosition(line) == kTupletFirst ? l % static_cast<std::uint64_t>(k) : 0);
    }
    return l;
}

std::uint64_t TrackEventWriter::GateTicks(const LineRecord& line) const {
    // The gate is a percentage of the line's length, rounded down: 80 on a 96-tick line gives 76.
    return std::min<std::uint64_t>(line.gateTime, 100) * LineTicks(line) / 100;
}

// Example: at 500 ms per quarter and 96 ticks, 10 ms is 1.92 ticks and rounds to 2; a setting that
// rounds to 0 is raised to 1.
std::uint64_t TrackEventWriter::CurveUnitTicks() const { return std::max<std::uint64_t>(MsToTicks(10), 1); }

bool TrackEventWriter::HasCurves(const LineRecord& line) {
    // A curve counts as present when the first byte of its data is nonzero.
    return line.volumeCurve[0] != 0 || line.modulationCurve[0] != 0 || line.pitchBendCurve[0] != 0;
}

// Bar lines inside the chain are passed over, and the walk stops at the first line that is neither
// a bar line nor a note continuing the tie. Example: note (start), bar, note (continue), rest
// gives the index of the second note.
int TrackEventWriter::FindTieEnd(const LineRecord* lines, int index, int count) {
    int end = index;
    for (int k = index + 1; k < count; ++k) {
        const LineRecord& l = lines[k];
        if (IsBarLine(l)) continue;
        if (!IsNoteLine(l) || TieState(l) != kTieContinue) break;
        end = k;
    }
    return end;
}

void TrackEventWriter::writeControllers(Out& out, ControllerState& s, const LineRecord& line, int channel, bool initial) {
    const auto cc = static_cast<std::uint8_t>(0xB0 | channel);
    // The initial block follows the lead delta that the caller has already written, so its first
    // event has no delta byte of its own. Every later event here is at delta 0, which puts it at
    // the tick of the last written event, ahead of any pending rest.
    if (initial) {
        out.bytes({cc, 0x0A, data7(line.pan)});  // carries the delta written before the block
    } else if (line.pan != s.pan) {
        out.bytes({0x00, cc, 0x0A, data7(line.pan)});
    }
    s.pan = line.pan;
    // Bank select (controller 0) is never sent on the rhythm channel, so s.bank keeps its old
    // value there.
    if (channel != kRhythmChannel && (initial || line.bankVariation != s.bank)) {
        out.bytes({0x00, cc, 0x00, data7(line.bankVariation)});
        s.bank = line.bankVariation;
    }
    if (initial || line.program != s.program) {
        out.bytes({0x00, static_cast<std::uint8_t>(0xC0 | channel), data7(line.program)});
        s.program = line.program;
    }
    // Writes the controller in the initial block or when its value differs from the last line's,
    // then records the new value.
    auto control = [&](int number, int& field, int value) {
        if (!initial && value == field) return;
        out.bytes({0x00, cc, static_cast<std::uint8_t>(number), data7(value)});
        field = value;
    };
    // These are the standard controller numbers: 0x40 hold, 0x5D chorus and 0x5B reverb.
    control(0x40, s.hold, line.hold);
    control(0x5D, s.chorus, line.chorus);
    control(0x5B, s.reverb, line.reverb);

    // Volume and modulation: the curve's start value, or the plain value when it changed or a
    // curve ended; the initial block gives volume its plain value even under a curve.
    auto curved = [&](CurveKind which, int number, int& field, int& curveField, int plain, bool curveInInitial) {
        const int type = CurveType(line, which);
        if (type != 0 && (curveInInitial || !initial)) {
            field = CurveValue(line, 0, which);
            out.bytes({0x00, cc, static_cast<std::uint8_t>(number), data7(field)});
        } else if (initial || plain != field || curveField != 0) {
            field = plain;
            out.bytes({0x00, cc, static_cast<std::uint8_t>(number), data7(field)});
        }
        curveField = type;
    };
    curved(kVolumeCurve, 0x07, s.volume, s.volumeCurve, line.volume, false);
    curved(kModulationCurve, 0x01, s.modulation, s.modulationCurve, line.modulation, true);

    const int bendCurve = CurveType(line, kPitchBendCurve);
    // Pitch bend is sent on every line with a curve, in the initial block, on a change, and on the
    // first line after a curve. Under a curve the curve's start value is sent, even in the initial
    // block.
    if (bendCurve != 0 || initial || line.pitchBend != s.pitchBend || s.pitchBendCurve != 0) {
        s.pitchBend = bendCurve != 0 ? CurveValue(line, 0, kPitchBendCurve) : line.pitchBend;
        // The event takes the low byte of PitchBendToBytes' result first, then the high byte.
        const std::uint16_t b = PitchBendToBytes(s.pitchBend);
        out.bytes({0x00, static_cast<std::uint8_t>(0xE0 | channel), static_cast<std::uint8_t>(b & 0xFF),
                   static_cast<std::uint8_t>(b >> 8)});
    }
    s.pitchBendCurve = bendCurve;
}

bool TrackEventWriter::writeNoteOns(Out& out, const LineRecord& line, std::uint64_t delta, int channel) {
    bool first = true;
    // Notes go out lowest first. Only the first note carries the pending delta, and the rest of
    // the chord follows at delta 0. An empty note set writes nothing and returns false, so the
    // caller keeps the time pending.
    for (int n = NoteSetNext(line.notes, kLowestNote); n >= 0; n = NoteSetNext(line.notes, n + 1)) {
        out.delta(first ? delta : 0);
        out.bytes({static_cast<std::uint8_t>(0x90 | channel), data7(n), data7(line.velocity)});
        first = false;
    }
    return !first;
}

bool TrackEventWriter::writeNoteOffs(Out& out, const LineRecord& line, std::uint64_t delta, int channel) {
    bool first = true;
    for (int n = NoteSetNext(line.notes, kLowestNote); n >= 0; n = NoteSetNext(line.notes, n + 1)) {
        out.delta(first ? delta : 0);
        // Note-offs are 0x80 messages with a release velocity of 0.
        out.bytes({static_cast<std::uint8_t>(0x80 | channel), data7(n), 0x00});
        first = false;
    }
    // A hold set on the line (controller 0x40) is released together with its notes.
    if (line.hold != 0) {
        // Without notes the hold-off takes the line's time, which would otherwise be lost.
        out.delta(first ? delta : 0);
        out.bytes({static_cast<std::uint8_t>(0xB0 | channel), 0x40, 0x00});
        first = false;
    }
    return !first;
}

std::uint64_t TrackEventWriter::writeCurveEvents(Out& out, std::uint64_t delta, ControllerState& s, const LineRecord& line,
                                                 std::uint64_t length, int channel) {
    const std::uint64_t unit = CurveUnitTicks();
    std::array<std::uint64_t, 3> step{};  // 0: the line has no such curve
    // A present curve's step is its resolution in 10 ms units times CurveUnitTicks. A resolution
    // under 10 ms gives step 0, and that curve is then skipped like an absent one.
    for (int which = 0; which < 3; ++which)
        if (CurveType(line, static_cast<CurveKind>(which)) != 0)
            step[static_cast<std::size_t>(which)] =
                unit * static_cast<std::uint64_t>(CurveResolutionMs(line, static_cast<CurveKind>(which)) / 10);
    const auto cc = static_cast<std::uint8_t>(0xB0 | channel);
    std::uint64_t last = 0;  // tick of the last event written
    bool any = false;
    // Only the points of the grids are visited: t = 0 and the multiples of each step.
    for (std::uint64_t t = 0; t <= length;) {
        bool firstAtTick = true;
        std::uint64_t next = length + 1;
        for (int which = 0; which < 3; ++which) {
            const std::uint64_t st = step[static_cast<std::size_t>(which)];
            if (st == 0) continue;
            if (t % st == 0) {
                // The first event at a tick carries the incoming delta if it is the first event of
                // the call, and otherwise the distance from the previous written tick. Other
                // curves at the same tick follow at delta 0.
                out.delta(firstAtTick ? (any ? t - last : delta) : 0);
                firstAtTick = false;
                // Curve time restarts at 0 for each line, so each tied line's curve runs from its
                // own start; the time is read in milliseconds through TicksToMs.
                const int value = CurveValue(line, static_cast<std::uint32_t>(std::min<std::uint64_t>(TicksToMs(t), UINT32_MAX)),
                                             static_cast<CurveKind>(which));
                if (which == kVolumeCurve) {
                    s.volume = value;
                    out.bytes({cc, 0x07, data7(value)});
                } else if (which == kModulationCurve) {
                    s.modulation = value;
                    out.bytes({cc, 0x01, data7(value)});
                } else {
                    s.pitchBend = value;
                    const std::uint16_t b = PitchBendToBytes(value);
                    out.bytes({static_cast<std::uint8_t>(0xE0 | channel), static_cast<std::uint8_t>(b & 0xFF),
                               static_cast<std::uint8_t>(b >> 8)});
                }
            }
            // next is the nearest later grid point of any curve. Example: steps 4 and 6 visit 0,
            // 4, 6, 8, 12 and so on, up to length.
            next = std::min(next, (t / st + 1) * st);
        }
        if (!firstAtTick) {
            last = t;
            any = true;
        }
        if (next <= t) break;
        t = next;
    }
    if (!any) return delta + length;  // no curve: the time stays pending
    // The ticks left after the last curve event become the pending delta. Example: length 10 with
    // step 4 writes at 0, 4 and 8 and returns 2.
    return length - last;
}

void TrackEventWriter::writeStaticEffects(Out& out, ControllerState& s, const LineRecord& line, int channel) {
    const auto cc = static_cast<std::uint8_t>(0xB0 | channel);
    // Used inside a tie chain on lines without curves. Each controller that is not under a curve
    // is sent with its plain value at delta 0, without comparing against the state, and the state
    // records that no curve is running.
    if (CurveType(line, kVolumeCurve) == 0) {
        s.volume = line.volume;
        s.volumeCurve = 0;
        out.bytes({0x00, cc, 0x07, data7(s.volume)});
    }
    if (CurveType(line, kModulationCurve) == 0) {
        s.modulation = line.modulation;
        s.modulationCurve = 0;
        out.bytes({0x00, cc, 0x01, data7(s.modulation)});
    }
    if (CurveType(line, kPitchBendCurve) == 0) {
        s.pitchBend = line.pitchBend;
        s.pitchBendCurve = 0;
        const std::uint16_t b = PitchBendToBytes(s.pitchBend);
        out.bytes({0x00, static_cast<std::uint8_t>(0xE0 | channel), static_cast<std::uint8_t>(b & 0xFF),
                   static_cast<std::uint8_t>(b >> 8)});
    }
}

std::int64_t TrackEventWriter::WriteTrackEvents(ByteSink* sink, const SongSettings* settings, const LineRecord* lines,
                                                int count, int channel) {
    Out out(sink);
    // The channel is clamped first; a rhythm song then overrides it with channel 9.
    channel = std::clamp(channel, 0, 15);
    if (settings && settings->kind == kRhythmSong) channel = kRhythmChannel;
    // The first musical line supplies the initial controllers, and the main loop starts there, so
    // earlier lines are never written.
    int first = -1;
    if (settings && lines)
        for (int i = 0; i < count && first < 0; ++i)
            if (IsMusicalLine(lines[i])) first = i;
    // With no settings, no lines or no musical line, the track is only the end-of-track event, 4
    // bytes long.
    if (first < 0) {
        out.bytes({0x00, 0xFF, 0x2F, 0x00});
        return out.result();
    }

    // The member's tempo sets quarterUs_ before any tick conversion, so a member written earlier
    // with the same writer does not affect this track. Example: tempo 120 gives 500000 µs; a tempo
    // of 0 is treated as 1.
    SetBaseQuarter(60000000u / std::max<std::uint32_t>(settings->tempo, 1));
    // The tempo meta event has three data bytes, so the value is capped at 0xFFFFFF.
    const std::uint32_t q = std::min<std::uint32_t>(quarterUs_, 0xFFFFFF);
    out.bytes({0x00, 0xFF, 0x51, 0x03, static_cast<std::uint8_t>(q >> 16), static_cast<std::uint8_t>(q >> 8),
               static_cast<std::uint8_t>(q)});
    const int sf = settings->keySignature < kKeySharpsFlats.size() ? kKeySharpsFlats[settings->keySignature] : 0;
    // Key signature meta event: the sharps or flats, then 0 for major mode.
    out.bytes({0x00, 0xFF, 0x59, 0x02, static_cast<std::uint8_t>(sf), 0x00});
    const int code = timeCode(*settings);
    // The time signature is written only for a nonzero code. 0x18 and 0x08 are 24 MIDI clocks per
    // metronome click and 8 thirty-second notes per quarter.
    if (code != 0)
        out.bytes({0x00, 0xFF, 0x58, 0x04, static_cast<std::uint8_t>(kTimeNumerator[static_cast<std::size_t>(code)]),
                   static_cast<std::uint8_t>(kTimeExponent[static_cast<std::size_t>(code)]), 0x18, 0x08});

    // The initial controllers are placed 100 ms after the start, for example 19 ticks at 500000 µs
    // and 96 ticks.
    const std::uint64_t lead = MsToTicks(100);
    out.delta(lead);
    ControllerState state;
    writeControllers(out, state, lines[first], channel, true);

    // One bar of the beat's rest before the first line.
    LineRecord bar;
    // InitLine fills the rest line from the settings; only its kind is set here.
    InitLine(bar, *settings);
    const int exponent = kTimeExponent[static_cast<std::size_t>(code)];
    // The rest is the beat of the time signature: a denominator exponent of 1, 2 or 3 picks a
    // half, quarter or eighth rest, and code 0 or any other exponent uses a whole rest.
    bar.kindDots = code == 0 ? kWholeRest : exponent == 1 ? kHalfRest : exponent == 2 ? kQuarterRest : exponent == 3 ? kEighthRest : kWholeRest;
    // A bar is that rest times the numerator, and code 0 counts one whole rest. Example: 4/4 with
    // a 96-tick quarter gives 384 ticks.
    const std::uint64_t barTicks = LineTicks(bar) * static_cast<std::uint64_t>(code == 0 ? 1 : kTimeNumerator[static_cast<std::size_t>(code)]);
    // The lead already elapsed is subtracted, so the first line starts one bar after tick 0: 384 −
    // 19 = 365 ticks pending. A bar shorter than the lead gives 0.
    std::uint64_t pending = barTicks > lead ? barTicks - lead : 0;

    for (int j = first; j < count; ++j) {
        const LineRecord& line = lines[j];
        if (IsRestLine(line)) {
            pending += LineTicks(line);
            continue;
        }
        // Lines that are neither rests nor notes write nothing and add no time.
        if (!IsNoteLine(line)) continue;
        writeControllers(out, state, line, channel, false);
        // The note-ons take the pending delta and reset it; a line with no notes leaves the delta
        // to keep building up.
        if (writeNoteOns(out, line, pending, channel)) pending = 0;
        const LineRecord* last = &line;
        // A tie chain is struck once with the first line's notes. The continuing lines add only
        // time and effects, and the note-offs come from the chain's last line.
        const int end = TieState(line) == kTieStart ? FindTieEnd(lines, j, count) : j;
        if (end != j) {
            for (int k = j; k <= end; ++k) {
                const LineRecord& l = lines[k];
                if (!IsNoteLine(l)) continue;
                if (HasCurves(l)) {
                    // A line with curves writes its own events and returns the ticks left after
                    // them; the last line of the chain is written only up to its gate.
                    pending = writeCurveEvents(out, pending, state, l, k == end ? GateTicks(l) : LineTicks(l), channel);
                } else {
                    // The plain effects of the chain's last line are not sent here.
                    if (k != end) writeStaticEffects(out, state, l, channel);
                    pending += LineTicks(l);
                }
            }
            last = &lines[end];
            // A last line without curves was counted at full length above, and this swaps that
            // length for its gate. Example: 96 ticks at gate 80 give pending − 96 + 76.
            if (!HasCurves(*last)) pending = pending - LineTicks(*last) + GateTicks(*last);
            j = end;
        } else if (HasCurves(line)) {
            pending = writeCurveEvents(out, pending, state, line, GateTicks(line), channel);
        } else {
            // An untied note sounds for its gate time: a 96-tick quarter at gate 80 is released 76
            // ticks after its note-on.
            pending += GateTicks(line);
        }
        // After the note-offs, the pending time restarts with the part of the line after its gate
        // (20 ticks in that example). If nothing was written, that part is added instead, so no
        // time is lost.
        if (writeNoteOffs(out, *last, pending, channel))
            pending = RestAfterGateTicks(*last);
        else
            pending += RestAfterGateTicks(*last);
    }
    out.bytes({0x00, 0xFF, 0x2F, 0x00});
    return out.result();
}

// --- the file --------------------------------------------------------------------------------

namespace {

// Track chunk header: "MTrk" and a 32-bit big-endian length; a length that does not fit in 32 bits
// is refused.
bool writeChunkHeader(ByteSink& sink, std::uint64_t length) {
    if (length > 0xFFFFFFFFu) return false;
    std::uint8_t h[8] = {'M', 'T', 'r', 'k'};
    putBE(h + 4, length, 4);
    return sink.Write(h, sizeof h);
}

// Conductor track: a track name event whose length is a variable-length quantity. Unless the reset
// is None, it is followed by a tempo event and a time signature event at tick 0, then the GM
// System On message or, for GsReset, the other System Exclusive message.
std::vector<std::uint8_t> conductorEvents(const SmfExportOptions& o) {
    std::vector<std::uint8_t> e = {0x00, 0xFF, 0x03};
    std::uint8_t v[4];
    e.insert(e.end(), v, v + PutVarLen(v, static_cast<std::uint32_t>(o.title.size())));
    e.insert(e.end(), o.title.begin(), o.title.end());
    if (o.reset != SmfReset::None) {
        e.insert(e.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
        if (o.reset == SmfReset::GmSystemOn)
            e.insert(e.end(), {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
        else
            e.insert(e.end(), {0x00, 0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
    }
    e.insert(e.end(), {0x00, 0xFF, 0x2F, 0x00});
    return e;
}

// Writes through a ReplacingFile in large blocks.
class ReplacingFileSink final : public ByteSink {
public:
    explicit ReplacingFileSink(platform::files::ReplacingFile& file) : file_(file) {}
    // A write succeeds when ReplacingFile::write returns a value.
    bool Write(const std::uint8_t* data, std::size_t size) override { return file_.write(data, size).has_value(); }

private:
    platform::files::ReplacingFile& file_;
};

}  // namespace

SmfExportResult WriteStandardMidiFile(ByteSink& sink, const SmfExportOptions& options) {
    SmfExportResult result;
    // The division is clamped to 48..980 ticks per quarter.
    const int timeBase = std::clamp(options.timeBase, kMinTimeBase, kMaxTimeBase);
    // Header chunk: length 6, format 1 and 17 tracks, with the division in its last two bytes.
    std::uint8_t header[14] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, kSmfTrackCount};
    putBE(header + 12, static_cast<std::uint64_t>(timeBase), 2);
    bool ok = sink.Write(header, sizeof header);
    const std::vector<std::uint8_t> conductor = conductorEvents(options);
    // Once ok is false, later writes are skipped by the && chain and by the member loop's
    // condition.
    ok = ok && writeChunkHeader(sink, conductor.size()) && sink.Write(conductor.data(), conductor.size());

    std::optional<int> previousTime;
    TrackEventWriter writer(timeBase);
    for (int i = 0; i < kMemberTracks && ok; ++i) {
        // Reported before each member, so the last report is 93.
        if (options.progress) options.progress(i * 100 / kMemberTracks);
        std::optional<SmfMember> member = options.member ? options.member(i) : std::nullopt;
        // A member with no lines or a non-positive count is written as an empty track and is left
        // out of the time signature comparison.
        if (member && (member->count <= 0 || !member->lines)) member.reset();
        if (member) {
            const int code = timeCode(member->settings);
            // Each non-empty member's code is compared with the previous non-empty one, so an
            // empty member in between does not break the comparison.
            if (previousTime && *previousTime != code) result.sameTimeSignature = false;
            previousTime = code;
        }
        const SongSettings* settings = member ? &member->settings : nullptr;
        const LineRecord* lines = member ? member->lines : nullptr;
        const int count = member ? member->count : 0;
        // The counting run has no sink and cannot fail. Its byte count becomes the chunk length,
        // which the writing run must reproduce exactly or the export fails.
        const std::int64_t length = writer.WriteTrackEvents(nullptr, settings, lines, count, i);
        ok = writeChunkHeader(sink, static_cast<std::uint64_t>(length)) &&
             writer.WriteTrackEvents(&sink, settings, lines, count, i) == length;
    }
    result.written = ok;
    return result;
}

std::filesystem::path MidiFilePathFor(const std::filesystem::path& projectPath) {
    // Only the last dot counts: "SONG.DAT" becomes "SONG.MID", "A.B.C" becomes "A.B.MID", and
    // "SONG" becomes "SONG.MID".
    std::string name = projectPath.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        name += ".MID";
    else
        name = name.substr(0, dot + 1) + "MID";
    return projectPath.parent_path() / name;
}

SmfFileError ExportStandardMidiFile(const std::filesystem::path& path, const SmfExportOptions& options, SmfExportResult* result) {
    auto file = platform::files::ReplacingFile::create(path);
    if (!file) return SmfFileError::CannotCreate;
    ReplacingFileSink sink(*file);
    const SmfExportResult r = WriteStandardMidiFile(sink, options);
    // The result is passed back even when the export failed, so the caller can still read
    // sameTimeSignature.
    if (result) *result = r;
    // Dropping the file without commit removes the temporary; the old file stays.
    if (!r.written || !file->commit()) return SmfFileError::WriteFailed;
    return SmfFileError::None;
}

}  // namespace qor
