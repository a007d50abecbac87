/*
 * Plays the track table on the timer thread and sends the MIDI messages for it. TimerProc ticks
 * every slot that has not ended. tickSlot counts the slot's elapsed ticks, ends notes when their
 * gate runs out, and follows the mixer and the curves while the line lasts; once the line's ticks
 * are used up it calls advance. advance finds the next musical line through SkipToMusicalLine and
 * hands it to StartSlotLine, which sends the line's controllers and notes and sets the counters
 * tickSlot reads next. The slot's noteOnLine, tieRunning, sounding, ticksLeft, carryMs and
 * lastSent carry state between these steps, and every outgoing value passes through limit7 and
 * limitChannel.
 */
#include "composer/document/companion_midi.h"

#include "composer/document/midi_helpers.h"
#include "composer/document/shared_field.h"
#include "platform/events/poster.h"
#include "platform/midi/midi_out.h"

#include <algorithm>
#include <optional>

namespace qor {

namespace {

// Clamps rather than masks, so 200 is sent as 127 and -5 as 0.
int limit7(int value) { return std::clamp(value, 0, 127); }
// Keeps the low four bits: channel 17 becomes 1 and channel 16 becomes 0.
int limitChannel(int channel) { return channel & 0x0F; }

void controller(MidiOut& out, int number, int value, int channel) {
    out.controlChange(limitChannel(channel), number, limit7(value));
}

// Each curve goes out on its own message: volume and modulation as controllers, pitch bend as a
// bend message.
void sendCurveValue(MidiOut& out, CurveKind which, int value, int channel) {
    switch (which) {
    case kVolumeCurve: SendVolume(out, value, channel); break;
    case kModulationCurve: SendModulation(out, value, channel); break;
    case kPitchBendCurve: SendPitchBend(out, value, channel); break;
    }
}

// The value a mixer row sends for this line: the override when the slot is a project member and
// the row is switched on, else the line's own value.
int rowValue(const TrackSlot& slot, MixerRow row, int lineValue) {
    // If either test fails, for example a project member whose row switch is off, the line's value
    // is used.
    if (slot.mode.load() == kModeProject && slot.rowSwitch[row].load() == 1)
        return limit7(slot.override[row].load());
    // Both branches go through limit7, so the result always fits a data byte and compares directly
    // with lastSent.
    return limit7(lineValue);
}

// Reads the line's stored value for a mixer row; the trailing 0 is reached only for a row outside
// the four cases.
int lineRowValue(const LineRecord& line, MixerRow row) {
    switch (row) {
    case kRowPan: return LoadShared(line.pan);
    case kRowChorus: return LoadShared(line.chorus);
    case kRowReverb: return LoadShared(line.reverb);
    case kRowVolume: return LoadShared(line.volume);
    }
    return 0;
}

void sendRow(MidiOut& out, MixerRow row, int value, int channel) {
    switch (row) {
    case kRowPan: SendPan(out, value, channel); break;
    case kRowChorus: SendChorus(out, value, channel); break;
    case kRowReverb: SendReverb(out, value, channel); break;
    case kRowVolume: SendVolume(out, value, channel); break;
    }
}

// Sends note-offs for the notes of the line that sent the note-ons, which is not the current line
// during a tie chain. Clearing tieRunning and sounding also keeps tickSlot from releasing the same
// notes again.
void releaseNotes(TrackSlot& slot) {
    const std::uint16_t on = slot.noteOnLine.load();
    if (on != kNoLine) {
        const NoteSet& notes = slot.lines[on].notes;
        for (int n = NoteSetNext(notes, kLowestNote); n != -1; n = NoteSetNext(notes, n + 1))
            SendNoteOff(*slot.device, n, slot.channel);
    }
    slot.noteOnLine = kNoLine;
    slot.tieRunning = 0;
    slot.sounding = 0;
}

// True when the next note line after the slot's index (bar lines passed over) continues a tie.
bool nextLineContinuesTie(const TrackSlot& slot) {
    // The first line after the index that is not a bar line decides. A rest or any other line ends
    // the tie, and so does reaching end without finding one.
    const std::uint16_t end = slot.end.load();
    for (std::uint32_t k = slot.index.load() + 1u; k < end; ++k) {
        const LineRecord& l = slot.lines[k];
        if (IsBarLine(l))
            continue;
        return IsNoteLine(l) && TieState(l) == kTieContinue;
    }
    return false;
}

// A tick of the curves of the current line: each sends its value whenever the line's time
// crosses a multiple of its resolution.
void tickCurves(TrackSlot& slot, std::uint32_t elapsed) {
    const LineRecord& line = slot.lines[slot.index.load()];
    // Times are ms since the line started. With period 10 and resolution 25, elapsed 3 gives now
    // 30 and before 20, which fall in different 25 ms steps (1 and 0), so a value is sent; elapsed
    // 4 gives 40 and 30, both step 1, so nothing is sent.
    const std::uint64_t now = std::uint64_t{elapsed} * slot.period;
    const std::uint64_t before = now - slot.period;
    for (CurveKind which : {kVolumeCurve, kModulationCurve, kPitchBendCurve}) {
        // A line without a curve of this kind keeps the start value that StartSlotLine sent.
        if (CurveType(line, which) == 0)
            continue;
        const auto res = static_cast<std::uint64_t>(CurveResolutionMs(line, which));
        if (now / res == before / res)
            continue;
        // While a window rewrites the block, the last value sent stays in force.
        if (const std::optional<int> v = TryCurveValue(line, static_cast<std::uint32_t>(now), which))
            sendCurveValue(*slot.device, which, *v, slot.channel);
    }
}

// Project members follow the mixer while a line plays: a moved knob, fader or row switch is sent
// at the next tick.
void followMixer(TrackSlot& slot) {
    const LineRecord& line = slot.lines[slot.index.load()];
    for (MixerRow row : {kRowPan, kRowChorus, kRowReverb, kRowVolume}) {
        // The volume row is left to the volume curve when the line has one, so the mixer never
        // overrides a running curve.
        if (row == kRowVolume && CurveType(line, kVolumeCurve) != 0)
            continue;
        const int value = rowValue(slot, row, lineRowValue(line, row));
        // Only changes are sent; lastSent holds what StartSlotLine or an earlier tick put on the
        // channel.
        if (value != slot.lastSent[row].load()) {
            sendRow(*slot.device, row, value, slot.channel);
            slot.lastSent[row] = static_cast<std::uint8_t>(value);
        }
    }
}

// The current line has run out: the next musical line starts, or the slot ends.
void advance(TrackSlot& slot) {
    // The step past the current line comes first; otherwise SkipToMusicalLine would find the line
    // that just ended.
    slot.index = static_cast<std::uint16_t>(slot.index.load() + 1);
    if (!SkipToMusicalLine(slot)) {
        // No musical line is left, so any notes still sounding are released and index is set to
        // end.
        releaseNotes(slot);
        slot.index = slot.end.load();
        return;
    }
    const LineRecord& next = slot.lines[slot.index.load()];
    // Notes keep sounding only when a tie is running and the next line is a note line marked to
    // continue it; otherwise they end before the new line's note-ons.
    const bool continues = slot.tieRunning.load() == 1 && IsNoteLine(next) && TieState(next) == kTieContinue;
    if (!continues)
        releaseNotes(slot);
    StartSlotLine(slot);
}

void tickSlot(TrackSlot& slot) {
    // StartSlotLine resets elapsedTicks to 0, so the first tick of a line counts 1.
    const std::uint32_t elapsed = slot.elapsedTicks.load() + 1;
    slot.elapsedTicks = elapsed;
    if (slot.sounding.load() == 1) {
        std::uint32_t left = slot.ticksLeft.load();
        if (left > 0)
            slot.ticksLeft = --left;
        // ticksLeft stops at 0. The release happens on the tick that reaches 0, unless a tie holds
        // the notes, and releaseNotes clears sounding, so it runs once per line.
        if (left == 0 && slot.tieRunning.load() == 0)
            releaseNotes(slot);
    }
    // While the line still has ticks, only the mixer and the curves are followed; otherwise the
    // line ends at this tick.
    if (elapsed < slot.lineTicks.load()) {
        if (slot.mode.load() == kModeProject)
            followMixer(slot);
        tickCurves(slot, elapsed);
        return;
    }
    // Lines shorter than a tick (after the carried remainder) start and end within this tick.
    while (!slot.ended() && slot.elapsedTicks.load() >= slot.lineTicks.load())
        advance(slot);
}

}  // namespace

void SendGmSystemOn(MidiOut& out) {
    static constexpr std::uint8_t kMessage[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    // The whole message, framing bytes included, goes to the device in one longMessage call.
    out.longMessage(kMessage);
}

void SendGsReset(MidiOut& out) {
    static constexpr std::uint8_t kMessage[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    out.longMessage(kMessage);
}

// Each controller helper goes through controller(), so its channel is masked and its value
// clamped; all notes off always carries value 0.
void SendAllNotesOff(MidiOut& out, int channel) { controller(out, 123, 0, channel); }
void SendHold(MidiOut& out, int value, int channel) { controller(out, 64, value, channel); }
void SendPan(MidiOut& out, int value, int channel) { controller(out, 10, value, channel); }
void SendReverb(MidiOut& out, int value, int channel) { controller(out, 91, value, channel); }
void SendChorus(MidiOut& out, int value, int channel) { controller(out, 93, value, channel); }
void SendVolume(MidiOut& out, int value, int channel) { controller(out, 7, value, channel); }
void SendModulation(MidiOut& out, int value, int channel) { controller(out, 1, value, channel); }
void SendBankVariation(MidiOut& out, int value, int channel) { controller(out, 0, value, channel); }

void SendProgram(MidiOut& out, int value, int channel) {
    out.programChange(limitChannel(channel), limit7(value));
}

void SendPitchBend(MidiOut& out, int bend, int channel) {
    const std::uint16_t bytes = PitchBendToBytes(bend);
    // The status byte carries the channel in its low four bits, and the data bytes are sent low
    // first, as PitchBendToBytes packs them.
    out.shortMessage(static_cast<std::uint8_t>(0xE0 | limitChannel(channel)), bytes & 0xFF, bytes >> 8);
}

void SendNoteOn(MidiOut& out, int note, int channel, int velocity) {
    out.noteOn(limitChannel(channel), limit7(note), limit7(velocity));
}

void SendNoteOff(MidiOut& out, int note, int channel) {
    out.noteOff(limitChannel(channel), limit7(note));
}

// Example: bend 0 becomes 8192, whose low seven bits are 0 and high seven bits 64, giving 0x4000.
// Bend 8191 gives 0x7F7F and -8192 gives 0. Bends outside the range are clamped first.
std::uint16_t PitchBendToBytes(int bend) {
    const int value = std::clamp(bend, -8192, 8191) + 8192;
    return static_cast<std::uint16_t>((value & 0x7F) | (((value >> 7) & 0x7F) << 8));
}

std::uint32_t LineLength(const LineRecord& line, int divisor) {
    // Integer division truncates: a 255 ms line at divisor 10 is 25 ticks.
    return LineLengthMs(line) / static_cast<std::uint32_t>(std::max(divisor, 1));
}

std::uint32_t SoundingTicks(const LineRecord& line, int periodMs) {
    // Example: a 300 ms line at a 10 ms period is 30 ticks. Gate time 50 gives 15 sounding ticks;
    // a stored 150 counts as 100 and gives all 30.
    const std::uint64_t gate = std::min<int>(LoadShared(line.gateTime), 100);
    return static_cast<std::uint32_t>(gate * LineLength(line, periodMs) / 100);
}

bool SkipToMusicalLine(TrackSlot& slot) {
    // k runs in 32 bits while the stored index is 16-bit. The index ends at the first musical
    // line, or at end when there is none.
    std::uint32_t k = slot.index.load();
    const std::uint16_t end = slot.end.load();
    while (k < end && !IsMusicalLine(slot.lines[k]))
        ++k;
    slot.index = static_cast<std::uint16_t>(std::min<std::uint32_t>(k, end));
    return k < end;
}

void StartSlotLine(TrackSlot& slot) {
    const std::uint16_t index = slot.index.load();
    const LineRecord& line = slot.lines[index];
    MidiOut& out = *slot.device;
    const int ch = slot.channel;

    // Bank select goes ahead of the program change so that the program change which follows can
    // use it.
    if (slot.bankFlag.load() == 1)
        SendBankVariation(out, line.bankVariation, ch);
    SendProgram(out, line.program, ch);
    SendHold(out, line.hold, ch);
    for (MixerRow row : {kRowPan, kRowChorus, kRowReverb}) {
        const int value = rowValue(slot, row, lineRowValue(line, row));
        sendRow(out, row, value, ch);
        slot.lastSent[row] = static_cast<std::uint8_t>(value);
    }
    // With a volume curve, the curve's value at 0 ms replaces the mixer value and lastSent is left
    // alone; followMixer skips the volume row for such lines.
    if (CurveType(line, kVolumeCurve) == 0) {
        const int value = rowValue(slot, kRowVolume, LoadShared(line.volume));
        SendVolume(out, value, ch);
        slot.lastSent[kRowVolume] = static_cast<std::uint8_t>(value);
    } else {
        SendVolume(out, CurveValue(line, 0, kVolumeCurve), ch);
    }
    // CurveValue gives the line's plain value when there is no curve of that kind, so modulation
    // and pitch bend are always sent.
    SendModulation(out, CurveValue(line, 0, kModulationCurve), ch);
    SendPitchBend(out, CurveValue(line, 0, kPitchBendCurve), ch);

    // The line's length in ticks keeps the remainder of earlier lines, so a song's ticks add up
    // to its length in ms whatever the period.
    const std::uint32_t period = std::max<std::uint16_t>(slot.period, 1);
    // Example at period 10: a 255 ms line gives 25 ticks and carries 5 ms, and a following 255 ms
    // line counts 260 ms, giving 26 ticks and carry 0.
    const std::uint32_t ms = LineLengthMs(line) + slot.carryMs.load();
    const std::uint32_t ticks = ms / period;
    slot.carryMs = static_cast<std::uint16_t>(ms % period);
    slot.lineTicks = ticks;
    // tickSlot increments elapsedTicks before comparing it with lineTicks, so a 25-tick line ends
    // on its 25th tick, and a 0-tick line ends on the next tick.
    slot.elapsedTicks = 0;

    if (IsNoteLine(line)) {
        const bool continues = slot.tieRunning.load() == 1 && TieState(line) == kTieContinue;
        // A continued tie sends no note-ons and leaves noteOnLine on the line that sent them, so
        // releaseNotes later stops those notes.
        if (!continues) {
            slot.noteOnLine = kNoLine;
            // A muted slot or a line without notes leaves noteOnLine at kNoLine, so nothing is
            // released for it later.
            if (slot.mute.load() == 0 && NoteSetNext(line.notes, kLowestNote) != -1) {
                for (int n = NoteSetNext(line.notes, kLowestNote); n != -1; n = NoteSetNext(line.notes, n + 1))
                    SendNoteOn(out, n, ch, LoadShared(line.velocity));
                slot.noteOnLine = index;
            }
        }
        // A tie start holds its notes for the whole line; a continued line too while the chain
        // goes on, and the chain's last line ends at its gate time.
        const bool holds = continues ? nextLineContinuesTie(slot) : TieState(line) == kTieStart;
        slot.tieRunning = holds ? 1 : 0;
        const auto gate = static_cast<std::uint64_t>(std::min<int>(LoadShared(line.gateTime), 100));
        // Example: 25 ticks with gate time 80 gives 20 sounding ticks. A holding line keeps all
        // 25, and its release is left to advance.
        slot.ticksLeft = holds ? ticks : static_cast<std::uint32_t>(gate * ticks / 100);
        slot.sounding = 1;
    } else {
        // Rests and other lines sound nothing, but their ticks still count toward the line's
        // length, and any tie ends here.
        slot.ticksLeft = ticks;
        slot.sounding = 0;
        slot.tieRunning = 0;
    }
}

void TimerProc(PlayRun& run) {
    TrackTable& slots = *run.slots;
    bool allEnded = true;
    for (TrackSlot& slot : slots) {
        if (slot.ended())
            continue;
        tickSlot(slot);
        // A slot counts as running only if it has not ended after this tick, so the message goes
        // out on the tick at which the last slot ends.
        if (!slot.ended())
            allEnded = false;
    }
    // exchange returns the flag's old value, so only the first call that finds every slot ended
    // posts, however often TimerProc runs afterwards.
    if (allEnded && !run.endPosted.exchange(true)) {
        for (const TrackSlot& slot : slots) {
            // The message goes to the first slot in table order that has an owner, and the loop
            // stops after that one post.
            if (slot.owner) {
                slot.owner->post(platform::events::Message{WM_PLAYEND, static_cast<std::intptr_t>(run.generation), 0});
                break;
            }
        }
    }
}

}  // namespace qor
