/*
 * Resolves each recorded wait against the send that releases it, by inserting rests into the song
 * buffer and shifting the affected times and offsets. restBytes() encodes a gap as nested loop and
 * rest events. synchronise() repeatedly takes the earliest open wait, finds the earliest open send
 * whose targets include that wait's part, and closes the wait. A send stays open until all its
 * target bits are cleared, so one send can release waits in several parts.
 */
#include "synth/mml/part_sync.h"

namespace synth::mml {

namespace {

constexpr std::int64_t kMaxGap = 255LL * 255 * 255;  // ticks: a loop of loops of 255-tick rests
constexpr std::int64_t kLoopOfLoops = 255LL * 255;

// Rests of `gap` ticks (1..kMaxGap) in at most 15 bytes.
std::vector<std::uint8_t> restBytes(std::int64_t gap) {
    std::vector<std::uint8_t> bytes;
    // For example, 70000 ticks gives one loop of 255 rests of 255 ticks (65025), then 19 rests of
    // 255 (4845), then a rest of 130. Each count fits a byte because the gap is at most kMaxGap.
    if (gap > kLoopOfLoops) {
        const auto count = static_cast<std::uint8_t>(gap / kLoopOfLoops);
        bytes.insert(bytes.end(), {0x60, count, 0x60, 0xFF, 0x75, 0xFF, 0x61, 0x61});
        gap %= kLoopOfLoops;
    }
    if (gap > 255) {
        const auto count = static_cast<std::uint8_t>(gap / 255);
        bytes.insert(bytes.end(), {0x60, count, 0x75, 0xFF, 0x61});
        gap %= 255;
    }
    if (gap > 0) bytes.insert(bytes.end(), {0x75, static_cast<std::uint8_t>(gap)});
    return bytes;
}

}  // namespace

void synchronise(CompilerData& data) {
    for (;;) {
        WaitEntry* wait = nullptr;
        for (WaitEntry& w : data.waits) {
            // Picks the earliest open wait. The outer loop ends because each pass closes one wait.
            if (w.open && (!wait || w.ticks < wait->ticks)) wait = &w;
        }
        if (!wait) return;
        const std::size_t bank = static_cast<std::size_t>(wait->part / 16);
        const auto bit = static_cast<std::uint16_t>(1u << (wait->part % 16));
        // Points error reports at the wait's line before any check can fail.
        data.reader->pointAt(wait->mark, wait->line, letterOf(wait->part), bankOf(wait->part));

        SendEntry* send = nullptr;
        for (SendEntry& s : data.sends) {
            // Picks the earliest open send whose mask includes the waiting part's bit.
            if (s.open && (s.targets[bank] & bit) && (!send || s.ticks < send->ticks)) send = &s;
        }
        if (!send) throw MmlError{kSendNotFound};
        if (send->ticks < wait->ticks) throw MmlError{kWaitAfterSend};

        const std::int64_t gap = send->ticks - wait->ticks;
        if (gap > 0) {
            if (gap > kMaxGap) throw MmlError{kWaitTooLong};
            const auto bytes = restBytes(gap);
            data.out.insert(wait->output, bytes);
            for (WaitEntry& w : data.waits) {
                // Moves the output offsets of this wait and every wait with a later sequence
                // number by the inserted size.
                if (w.sequence >= wait->sequence) w.output += bytes.size();
            }
            // The rest delays everything the part does after the w; sends it made before the w
            // have already happened.
            for (WaitEntry& w : data.waits) {
                if (w.open && w.part == wait->part) w.ticks = addTicks(w.ticks, gap);
            }
            for (SendEntry& s : data.sends) {
                if (s.open && s.part == wait->part && s.sequence > wait->sequence) s.ticks = addTicks(s.ticks, gap);
            }
            PartSummary& part = data.parts[static_cast<std::size_t>(wait->part)];
            part.ticks = addTicks(part.ticks, gap);
            // The repeat time shifts only when a repeat point was set after the wait.
            if (wait->repeatPointsBefore < part.repeatPoints) part.repeatTicks = addTicks(part.repeatTicks, gap);
        }
        wait->open = false;
        send->targets[bank] &= static_cast<std::uint16_t>(~bit);
        // A send closes once no bank has a target left.
        if (send->targets == std::array<std::uint16_t, 4>{}) send->open = false;
    }
}

}  // namespace synth::mml
