// The event interpreter: one tick of one channel, the commands of the event language, and the
// per-tick modulators (two pitch oscillators, the pitch sweep, the volume envelope) and fade.

#include "synth/engine.h"

#include <algorithm>

namespace synth {
namespace {

using namespace channel_flags;

// A cycle of 0 leaves the oscillator off at value 0. The first swing lasts half a cycle, after
// which the direction reverses every full cycle: with cycle 8, the step reverses after 4 moves and
// then after every 8, so the value swings evenly around zero.
void startOscillator(PitchOscillator& o) {
    o.value = 0;
    if (o.cycle == 0) return;
    o.halfCycle = static_cast<std::uint16_t>(o.cycle / 2);
    o.speedCounter = o.speed;
    o.currentStep = o.step;
    o.delayCounter = o.delay;
}

// The delay is spent first. After that, the value moves by currentStep once every speed ticks. A
// cycle of 0xFFFF never reverses, so the value drifts one way.
void advanceOscillator(PitchOscillator& o) {
    if (o.cycle == 0) return;
    if (o.delayCounter != 0) {
        --o.delayCounter;
        return;
    }
    if (--o.speedCounter != 0) return;
    o.speedCounter = o.speed;
    o.value = static_cast<std::int16_t>(o.value + o.currentStep);
    if (--o.halfCycle == 0) {
        o.halfCycle = o.cycle;
        if (o.cycle != 0xFFFF) o.currentStep = static_cast<std::int16_t>(-o.currentStep);
    }
}

void sweepOff(PitchSweep& s) {
    s.direction = 0;
    s.startDirection = 0;
    s.accumulator = 0;
}

// The accumulator is a 16.16 pitch offset that bounces between -limit and +limit by magnitude each
// tick; direction 0 holds it still. With magnitude 0x10000 and limit 0x20000 it runs 0x10000,
// 0x20000 (clamped, turns), 0x10000, 0, and so on. Adding through unsigned values avoids signed
// overflow.
void advanceSweep(PitchSweep& s) {
    if (s.direction > 0) {
        s.accumulator = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.accumulator) + s.magnitude);
        // The sign test keeps a value that has wrapped negative from counting as past the upper
        // limit.
        if (s.accumulator >= 0 && static_cast<std::uint32_t>(s.accumulator) >= s.limit) {
            s.accumulator = static_cast<std::int32_t>(s.limit);
            s.direction = -1;
        }
    } else if (s.direction < 0) {
        s.accumulator = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.accumulator) - s.magnitude);
        const auto negativeLimit = static_cast<std::int32_t>(0u - s.limit);
        if (s.accumulator < 0 && s.accumulator <= negativeLimit) {
            s.accumulator = negativeLimit;
            s.direction = 1;
        }
    }
}

// A zero-tick group ends the list: delta becomes 0 so the value holds. A running once-only
// envelope (mode 5) becomes mode 6, so the next note clears it and switches it off.
void loadVolumeGroup(VolumeEnvelope& e) {
    const VolumeEnvelope::Group& g = e.groups[e.next];
    if (g.ticks == 0) {
        e.delta = 0;
        if (e.mode == 5) e.mode = 6;
        return;
    }
    e.ticksLeft = g.ticks;
    e.delta = g.delta;
    ++e.next;
}

// A kVolumeChanged request is raised only when the high byte changes: 0x12F0 + 0x20 = 0x1310 moves
// it from 0x12 to 0x13, while 0x1200 + 0x20 does not.
void advanceVolumeEnvelope(Channel& ch) {
    VolumeEnvelope& e = ch.volumeEnvelope;
    const auto before = static_cast<std::uint16_t>(e.value) >> 8;
    e.value = static_cast<std::int16_t>(e.value + e.delta);
    if ((static_cast<std::uint16_t>(e.value) >> 8) != before) ch.flags |= kVolumeChanged;
    if (--e.ticksLeft == 0) loadVolumeGroup(e);
}

// Mode 1 shapes the next note only; mode 3 runs once across notes; 2 and 4 restart every note.
void startVolumeEnvelope(Channel& ch) {
    VolumeEnvelope& e = ch.volumeEnvelope;
    // Mode 5 continues the running envelope by one tick instead of restarting it. Mode 6 clears it
    // and turns it off.
    switch (e.mode) {
    case 0: break;
    case 5: advanceVolumeEnvelope(ch); break;
    case 6:
        e.value = 0;
        e.mode = 0;
        break;
    default:
        e.value = static_cast<std::int16_t>(e.start);
        e.next = 0;
        loadVolumeGroup(e);
        if (e.mode == 3) e.mode = 5;
        if (e.mode == 1) e.mode = 6;
        break;
    }
    // The flag is raised even in mode 0, so the level is recomputed on every new note's tick.
    ch.flags |= kVolumeChanged;
}

// Used for the kBuiltInEnvelope selector. Entries 8 and 9 are the ceiling and shift, in the same
// places as the values read from a header set.
constexpr std::array<std::uint8_t, 10> kDefaultEnvelope = {0x7F, 0x5F, 0x28, 0x03, 0x00, 0x00, 0x5A, 0x5C, 0x7F, 0};

}  // namespace

// Lookahead past the image gives -1 without setting overrun_, so checking for a tie or rest at the
// end does not end the channel.
int Engine::peek(const Channel& ch) const {
    const auto& bytes = song_->song.bytes;
    return ch.position < bytes.size() ? bytes[ch.position] : -1;
}

// Past the image this returns 0 and sets overrun_. readEvents checks the flag after each command
// and ends the channel, so the zeros read never take effect as a note.
std::uint8_t Engine::take(Channel& ch) {
    const auto& bytes = song_->song.bytes;
    if (ch.position >= bytes.size()) {
        overrun_ = true;
        return 0;
    }
    return bytes[ch.position++];
}

// Little-endian: the first byte taken is the low one.
std::uint16_t Engine::take16(Channel& ch) {
    const std::uint16_t low = take(ch);
    return static_cast<std::uint16_t>(low | take(ch) << 8);
}

std::uint32_t Engine::take32(Channel& ch) {
    const std::uint32_t low = take16(ch);
    return low | std::uint32_t{take16(ch)} << 16;
}

void Engine::endChannel(Channel& ch) const { ch.ended = true; }

// Applies a tempo change recorded at this frame position before anything else, so every channel
// stepped at that position uses the new frames per tick. Every path out reloads framesToTick,
// including for empty or ended channels.
void Engine::stepChannel(int index, std::uint16_t framePosition) {
    Channel& ch = channels_[static_cast<std::size_t>(index)];
    framePosition_ = framePosition;
    for (const TempoChange& change : tempoChanges_) {
        if (change.position == framePosition) {
            framesPerTick_ = change.framesPerTick;
            break;
        }
    }
    if (!ch.hasData || ch.ended) {
        ch.framesToTick = framesPerTick_;
        return;
    }
    // The change flags describe this tick only.
    ch.flags &= static_cast<std::uint8_t>(~(kPitchChanged | kVolumeChanged));
    --ch.wait;
    // wait counts down to 0. The damp or gate point falls at a chosen remaining count, and damping
    // takes precedence when both are equal. If the next event is a tie, only kTiePending is set,
    // so the following note changes pitch without restarting.
    if (ch.wait == ch.dampPoint) {
        if (peek(ch) == event::kTie) ch.flags |= kTiePending;
        else damp(ch);
    } else if (ch.wait == ch.gatePoint) {
        if (peek(ch) == event::kTie) ch.flags |= kTiePending;
        else keyOff(ch);
    }

    // The modulators advance only on ticks without new events; on a note tick startNote restarts
    // them instead.
    if (ch.wait != 0) {
        advanceOscillator(ch.oscillators[0]);
        advanceOscillator(ch.oscillators[1]);
        advanceSweep(ch.sweep);
        if (ch.volumeEnvelope.mode != 0) advanceVolumeEnvelope(ch);
    } else if (!readEvents(index, ch)) {
        ch.framesToTick = framesPerTick_;
        return;
    }

    // The sum is in 1/4096 steps: step = baseStep * (4096 + sum) >> 12, so sum 41 turns 0x10000
    // into 65536 * 4137 / 4096 = 66192.
    const auto sum = static_cast<std::int16_t>(ch.oscillators[0].value + ch.oscillators[1].value + ch.detune +
                                               static_cast<std::int16_t>(ch.sweep.accumulator >> 16));
    if (sum != 0) {
        const auto factor = static_cast<std::uint32_t>(0x1000 + sum);
        ch.step = static_cast<std::uint32_t>((std::uint64_t{ch.baseStep} * factor) >> 12);
        ch.flags |= kPitchChanged;
    } else {
        ch.step = ch.baseStep;
    }

    bool fadeStep = false;
    // Every fadeInterval ticks the attenuation rises by one; reaching 128 ends the channel with
    // attenuation 0xFF instead of updating the volume.
    if (fadeInterval_ != 0 && --ch.fadeCountdown == 0) {
        ch.fadeCountdown = fadeInterval_;
        fadeStep = true;
        if (++ch.fadeAttenuation >= 128) {
            ch.fadeAttenuation = 0xFF;
            endChannel(ch);
            ch.framesToTick = framesPerTick_;
            return;
        }
        updateVolume(ch);
    }
    // updateVolume runs at most once per tick, since a fade step has already done it.
    if (!fadeStep && (ch.flags & kVolumeChanged)) updateVolume(ch);
    ch.framesToTick = framesPerTick_;
}

// Runs events until a note or rest has been taken. False when the channel has ended.
bool Engine::readEvents(int index, Channel& ch) {
    // Cleared per call so that only a read in this tick can end the channel.
    overrun_ = false;
    for (int events = 0; events < kMaxEventsPerTick; ++events) {
        const std::uint8_t b = take(ch);
        if (overrun_) break;
        const std::uint8_t low = b & 0x7F;
        // A byte is classed by its low seven bits, but the whole byte goes to runCommand, so 0x60
        // and 0xE0 are different commands.
        if (low != event::kRest && low >= event::kFirstCommand) {
            runCommand(index, ch, b);
            if (overrun_) break;
            if (ch.ended) return false;
            continue;
        }
        // Without a selected voice, a note is played as a rest: the voice is released and both
        // release points are cleared.
        if (low == event::kRest || ch.voice == nullptr) {
            keyOff(ch);
            ch.gatePoint = kNoPoint;
            ch.dampPoint = kNoPoint;
        } else {
            startNote(ch, low);
        }

        ch.flags &= static_cast<std::uint8_t>(~kTiePending);
        const std::uint8_t length = (b & event::kDefaultLengthBit) ? ch.defaultLength : take(ch);
        if (overrun_) break;
        ch.wait = length;
        ch.dampPoint = ch.dampSetting;
        // The gate is computed only after a started note, since startNote sets gatePoint to 0
        // while a rest sets kNoPoint. For length 48, gateRatio 24 and gateAdd 0, the gate is 36. A
        // gate at or past the length, or one too large for a byte with gateMin added, becomes
        // length - gateMin, floored at 0.
        if (ch.gatePoint != kNoPoint) {
            int gate = ((length * ch.gateRatio) >> 5) + ch.gateAdd;
            if (gate + ch.gateMin > 0xFF || gate >= length) gate = std::max(length - ch.gateMin, 0);
            ch.gatePoint = static_cast<std::uint16_t>(gate);
        }
        // One directly following rest lengthens the note; its release stays where it was.
        const int next = peek(ch);
        if (next == event::kRest || next == event::kRestDefault) {
            take(ch);
            const std::uint8_t extra = next == event::kRest ? take(ch) : ch.defaultLength;
            if (overrun_) break;
            ch.wait = static_cast<std::uint16_t>(ch.wait + extra);
            ch.gatePoint = static_cast<std::uint16_t>(ch.gatePoint + extra);
        }
        return true;
    }
    // Read past the song image, or the events led back to themselves without a note or rest.
    endChannel(ch);
    return false;
}

// Transposition folds the note into 0..95 by octaves: note 90 with +10 gives 100, then 88; note 5
// with -12 gives -7, then 5.
void Engine::startNote(Channel& ch, int noteByte) {
    int note = noteByte + ch.transposition;
    if (ch.transposition >= 0) {
        while (note > 0x5F) note -= 12;
    } else {
        while (note < 0) note += 12;
    }
    const std::uint32_t step = tables_.step(ch.rateCode, rateIndex_, note);
    // A shift of 32 or more would be undefined on 32 bits, so it gives step 0 instead.
    ch.baseStep = ch.octaveShift >= 32 ? 0 : step >> ch.octaveShift;
    ch.step = ch.baseStep;
    ch.flags |= kPitchChanged;
    if (ch.flags & kTiePending) return;  // a tied note only changes the pitch
    startOscillator(ch.oscillators[0]);
    startOscillator(ch.oscillators[1]);
    ch.sweep.accumulator = 0;
    ch.sweep.direction = ch.sweep.startDirection;
    startVolumeEnvelope(ch);
    // The position is 16.16 fixed point; startAtLoop starts the note at the loop's beginning,
    // sampleEnd - loopLength.
    ch.samplePosition = std::uint64_t{ch.startAtLoop ? ch.sampleEnd - ch.loopLength : 0} << 16;
    // A non-kNoPoint value tells readEvents to compute this note's gate.
    ch.gatePoint = 0;
    startNoteEnvelope(ch);
}

// An empty slot leaves the current voice untouched. For length 1000, loopStart 200 and
// loopFraction 64, the loop length is 799 and the stored fraction is 192.
void Engine::selectVoice(Channel& ch, int slot) const {
    const Voice* v = song_->voices[static_cast<std::size_t>(slot)].get();
    if (v == nullptr) return;
    ch.voiceSlot = static_cast<std::uint16_t>(slot);
    ch.voice = v;
    ch.samples = v->samples.data();
    ch.sampleEnd = v->length;
    if (v->loopFraction == 0) {
        ch.loopLength = v->length - v->loopStart;
        ch.loopFraction = 0;
    } else {
        // The loop restarts at loop start + fraction / 256.
        ch.loopLength = v->length - v->loopStart - 1;
        ch.loopFraction = static_cast<std::uint8_t>(256 - v->loopFraction);
    }
    ch.rateCode = v->rateCode;
    ch.oneShot = v->oneShot;
    setEnvelopeSet(ch, v->envelopeSelector);
    // A note still sounding goes on at its place in the new voice, or stops beyond its end.
    if ((ch.samplePosition >> 16) >= ch.sampleEnd) ch.level = 0;
}

// Only the low two bits pick one of four header sets, each with eight parameters plus a ceiling
// and shift pair; 0xFF for either of the pair means 0x7F and 0 respectively.
void Engine::setEnvelopeSet(Channel& ch, std::uint8_t selector) const {
    if (ch.voice == nullptr) return;
    if (selector == voice_header::kBuiltInEnvelope) {
        ch.envelopeParams = kDefaultEnvelope;
    } else {
        const unsigned set = selector & 3u;
        const auto& h = ch.voice->header;
        for (unsigned i = 0; i < 8; ++i) ch.envelopeParams[i] = h[voice_header::kEnvelopeSets + 8 * set + i];
        const std::uint8_t ceiling = h[voice_header::kEnvelopeLimits + 2 * set];
        const std::uint8_t shift = h[voice_header::kEnvelopeLimits + 2 * set + 1];
        ch.envelopeParams[8] = ceiling == 0xFF ? 0x7F : ceiling;
        ch.envelopeParams[9] = shift == 0xFF ? 0 : shift;
    }
    buildEnvelope(ch);
}

// The sweep bounces between ±count * magnitude / 2: count 4 with delta -0x8000 gives limit
// 0x10000, starting downward. A tied note skips the restart in startNote, so it restarts here.
void Engine::setupSweep(Channel& ch, std::uint32_t count, std::int32_t delta) const {
    PitchSweep& s = ch.sweep;
    s.startDirection = delta >= 0 ? 1 : -1;
    s.magnitude = delta >= 0 ? static_cast<std::uint32_t>(delta) : 0u - static_cast<std::uint32_t>(delta);
    s.limit = (count * s.magnitude) / 2;
    if (ch.flags & kTiePending) {
        s.accumulator = 0;
        s.direction = s.startDirection;
    }
}

// Stream layout: a mode byte; when nonzero, a start byte that becomes the value's high byte, then
// groups of a tick count and a 16-bit delta, ended by a zero tick count.
void Engine::setupVolumeEnvelope(Channel& ch) {
    VolumeEnvelope& e = ch.volumeEnvelope;
    e.value = 0;
    ch.flags |= kVolumeChanged;
    e.mode = take(ch);
    if (e.mode == 0) return;
    e.start = static_cast<std::uint16_t>(take(ch) << 8);
    // Groups beyond the ninth are read so the stream stays in step, and dropped.
    std::size_t stored = 0;
    while (!overrun_) {
        const std::uint8_t ticks = take(ch);
        if (overrun_ || ticks == 0) break;
        const auto delta = static_cast<std::int16_t>(take16(ch));
        if (stored < VolumeEnvelope::kGroups) e.groups[stored++] = VolumeEnvelope::Group{ticks, delta};
    }
    // A zero-tick group after the stored ones ends the list for loadVolumeGroup.
    e.groups[stored] = VolumeEnvelope::Group{};
}

void Engine::runCommand(int index, Channel& ch, std::uint8_t command) {
    switch (command) {
    case 0x60: {  // loop start
        if (ch.loopDepth >= ch.loops.size()) break;  // too deep: the count is read as the next event
        const std::uint8_t count = take(ch);
        // Each entry keeps the remaining pass count and the position just after the count, where
        // the body starts.
        ch.loops[ch.loopDepth++] = LoopEntry{count, ch.position};
        break;
    }
    case 0x61: {  // loop end
        if (ch.loopDepth == 0) break;
        LoopEntry& top = ch.loops[ch.loopDepth - 1u];
        // Trace with count 3: the first end leaves 2 and jumps back; the second leaves 1, jumps
        // back and swaps; the third leaves 0 and pops, so the body runs three times. Count 1 runs
        // it once.
        --top.count;
        if (top.count == 0) {
            --ch.loopDepth;
        } else if (top.count == 1) {
            // Last pass: the entry now points after this loop end, for a loop break.
            std::swap(top.position, ch.position);
        } else {
            ch.position = top.position;
        }
        break;
    }
    case 0x62:  // loop break, on the last pass
        if (ch.loopDepth != 0 && ch.loops[ch.loopDepth - 1u].count == 1) {
            // The entry holds the position after its loop end (stored by the swap), so the break
            // leaves the loop and pops it.
            ch.position = ch.loops[--ch.loopDepth].position;
        }
        break;
    case 0x63:
        ch.phraseStart = ch.position;
        ch.hasPhraseStart = true;
        break;
    case 0x64:
        if (ch.hasPhraseReturn) {
            ch.position = ch.phraseReturn;
            ch.hasPhraseReturn = false;
        }
        break;
    case 0x65:  // play the phrase; without a marked phrase there is nothing to play
        if (ch.hasPhraseStart) {
            // Only one return point is kept; a call made inside a phrase replaces it.
            ch.phraseReturn = ch.position;
            ch.hasPhraseReturn = true;
            ch.position = ch.phraseStart;
        }
        break;
    case 0x66: ch.transposition = static_cast<std::int8_t>(take(ch)); break;
    case 0x67: {
        // The sum is folded into -95..95 by octaves, e.g. 90 + 10 = 100 becomes 88.
        auto t = static_cast<std::int8_t>(ch.transposition + static_cast<std::int8_t>(take(ch)));
        if (t < 0) {
            while (t < -95) t = static_cast<std::int8_t>(t + 12);
        } else {
            while (t > 95) t = static_cast<std::int8_t>(t - 12);
        }
        ch.transposition = t;
        break;
    }
    case 0x68: {
        const auto delta = static_cast<std::int8_t>(take(ch));
        // In mono the operand is still read so the stream stays in step, but the pan does not
        // change.
        if (!mono_) {
            ch.pan = static_cast<std::int8_t>(ch.pan + delta);
            ch.flags |= kVolumeChanged;
        }
        break;
    }
    case 0x69: case 0x6B: case 0xFC: case 0xFE: take(ch); break;
    case 0x6A: ch.defaultLength = take(ch); break;
    case 0x6C: ch.envelopeParams[8] = take(ch); break;
    case 0x6D:
        ch.volume = take(ch);
        ch.flags |= kVolumeChanged;
        break;
    case 0x6E:
        ch.volume = std::min<std::uint8_t>(static_cast<std::uint8_t>(ch.volume + take(ch)), 0x87);
        ch.flags |= kVolumeChanged;
        break;
    case 0x6F:
        ch.volume = static_cast<std::uint8_t>(std::max(ch.volume - take(ch), 0));
        ch.flags |= kVolumeChanged;
        break;
    case 0x70: {
        const auto pan = static_cast<std::int8_t>(take(ch));
        if (!mono_) {
            ch.pan = pan;
            ch.flags |= kVolumeChanged;
        }
        break;
    }
    case 0x71: {  // tempo: channel 0 sets it for all channels
        const std::uint16_t tempo = take16(ch);
        if (index != 0 || overrun_) break;
        // With tickUnitFrames_ 16, tempo 100 gives 1600 frames per tick; the product is capped at
        // 0xFFFF.
        framesPerTick_ = static_cast<std::uint16_t>(std::min<std::uint32_t>(tempo * tickUnitFrames_, 0xFFFF));
        TempoChange* slot = &tempoChanges_.back();
        // The change reuses an entry at the same position or the first free one (0xFFFF),
        // overwriting the last entry when all eight are taken.
        for (TempoChange& c : tempoChanges_) {
            if (c.position == framePosition_ || c.position == 0xFFFF) {
                slot = &c;
                break;
            }
        }
        *slot = TempoChange{framePosition_, framesPerTick_};
        break;
    }
    case 0x72:
        ch.gateAdd = take(ch);
        ch.gateMin = take(ch);
        break;
    case 0x73: {
        const std::uint8_t slot = take(ch);
        ch.startAtLoop = 0;
        if (!overrun_) selectVoice(ch, slot);
        break;
    }
    case 0x74: break;
    case 0x76: case 0xE8: {  // pitch oscillator 1 or 2
        PitchOscillator& o = ch.oscillators[command == 0x76 ? 0 : 1];
        o.cycle = take16(ch);
        // A cycle of 0 turns the oscillator off and reads no further operands.
        if (o.cycle != 0) {
            o.speed = take(ch);
            o.delay = take(ch);
            o.step = static_cast<std::int16_t>(take16(ch));
        }
        break;
    }
    case 0x77: ch.detune = static_cast<std::int8_t>(take(ch)); break;
    case 0x78: {  // envelope parameters or set
        const std::uint8_t sub = take(ch);
        // Sub 0..9 writes count values starting at parameter sub; 0x10..0x13 choose a header set
        // and 0x14 the voice's own. Any other sub reads nothing more.
        if (sub <= 9) {
            const std::uint8_t count = take(ch);
            for (unsigned i = 0; i < count && !overrun_; ++i) {
                const std::uint8_t value = take(ch);
                const unsigned at = sub + i;
                // Values past the ceiling and shift are read and dropped; 0x80 keeps a parameter.
                if (at < ch.envelopeParams.size() && value != 0x80 && !overrun_) ch.envelopeParams[at] = value;
            }
            buildEnvelope(ch);
        } else if (sub >= 0x10 && sub <= 0x13) {
            setEnvelopeSet(ch, static_cast<std::uint8_t>(sub - 0x10));
        } else if (sub == 0x14) {
            if (ch.voice) setEnvelopeSet(ch, ch.voice->envelopeSelector);
        }
        break;
    }
    case 0x79:
        // The repeat point is where the 0xFF command jumps back to, counting one loop pass each
        // time.
        ch.repeatPoint = ch.position;
        ch.hasRepeatPoint = true;
        break;
    case 0x7A: ch.dampSetting = take(ch); break;
    case 0x7B: {  // effect send
        const std::uint8_t on = take(ch);
        // The send is ignored, with its operand consumed, when no effect is set up.
        if (effect_ != 0) ch.send = on != 0 ? 1 : 0;
        break;
    }
    case 0x7C: {  // echo unit
        EchoSettings echo;
        echo.gain = take(ch);
        // Gain 0 turns the echo off and reads no further operands.
        if (echo.gain != 0) {
            echo.feedback = take(ch);
            echo.delayTickUnits = take16(ch);
            echo.source = take(ch);
        }
        if (!overrun_) effects_.setEcho(echo);
        break;
    }
    case 0x7D: {  // one chorus tap
        const std::uint8_t unit = take(ch);
        const std::uint8_t tap = take(ch);
        ChorusTapSettings t;
        t.gain = take(ch);
        t.feedback = take(ch);
        t.delayTickUnits = take16(ch);
        t.steps = take(ch);
        t.interval = take(ch);
        t.delta = take(ch);
        t.phase = take(ch);
        // All operands are read before the range check so the stream stays aligned whatever the
        // unit and tap.
        if (!overrun_ && unit < kChorusUnits && tap < kChorusTaps) effects_.setChorusTap(unit, tap, t);
        break;
    }
    case 0x7E: ch.detune = static_cast<std::int16_t>(take16(ch)); break;
    case 0x7F: ch.octaveShift = take(ch); break;
    case 0xE0: {  // pitch sweep
        const std::uint16_t count = take16(ch);
        if (count == 0) {
            sweepOff(ch.sweep);
        } else {
            const auto delta = static_cast<std::int32_t>(take32(ch));
            setupSweep(ch, count, delta);
        }
        break;
    }
    // The operand is stored as 32 minus itself, the ratio used for the gate in readEvents.
    case 0xE1: ch.gateRatio = static_cast<std::uint8_t>(32 - take(ch)); break;
    case 0xE2: {
        const std::uint8_t on = take(ch);
        // One-shot voices ignore start-at-loop.
        if (!ch.oneShot) ch.startAtLoop = on;
        break;
    }
    case 0xE3: {
        const std::uint8_t count = take(ch);
        if (count == 0) sweepOff(ch.sweep);
        else ch.sweep.count = count;
        break;
    }
    case 0xE4: {
        const std::uint8_t delta = take(ch);
        if (delta == 0) sweepOff(ch.sweep);
        else setupSweep(ch, ch.sweep.count, static_cast<std::int32_t>(delta) * 65536);
        break;
    }
    case 0xE5: sweepOff(ch.sweep); break;
    case 0xE6: {  // chorus unit input
        const std::uint8_t unit = take(ch);
        const std::uint8_t source = take(ch);
        const std::uint8_t spare = take(ch);
        if (!overrun_ && unit < kChorusUnits) effects_.setChorusInput(unit, source, spare);
        break;
    }
    case 0xE7: setupVolumeEnvelope(ch); break;
    case 0xFB:  // time signature: no effect on the sound
        take16(ch);
        take(ch);
        take(ch);
        break;
    case 0xFD: {  // text
        const std::uint8_t length = take(ch);
        // Text is skipped by its length byte.
        ch.position += length;
        break;
    }
    case 0xFF:
        if (ch.hasRepeatPoint) {
            ch.position = ch.repeatPoint;
            ++ch.loopPasses;
        } else {
            endChannel(ch);
        }
        break;
    default: break;  // 0xE9..0xFA: no effect, no operand
    }
}

}  // namespace synth
