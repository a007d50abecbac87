#include "synth/engine.h"

#include <algorithm>
#include <cstdio>

namespace synth {
namespace {

using namespace channel_flags;

constexpr std::uint32_t shiftLeft(std::uint32_t value, unsigned shift) { return shift >= 32 ? 0 : value << shift; }

}  // namespace

std::string notSupportedMessage(int sampleRate, int channels) {
    char text[96];
    std::snprintf(text, sizeof text, "Not supported ..%dHz 16Bit %dChannel", sampleRate, channels);
    std::string message(text);
    if (channels == 2) message += "\nRetry monaural sound\n";
    return message;
}

std::expected<void, std::string> Engine::start(const LoadedSong& song, const EngineSetup& setup) {
    if (setup.channels != 1 && setup.channels != 2) return std::unexpected("channel count must be 1 or 2");
    if (setup.rateIndex < 0 || setup.rateIndex >= kRateIndices) {
        const int rate = setup.rateIndex >= 0 && setup.rateIndex < 8
                             ? kLadderRates[static_cast<std::size_t>(setup.rateIndex)]
                             : 0;
        return std::unexpected(notSupportedMessage(rate, setup.channels));
    }
    if (setup.effect < 0 || setup.effect > 2) return std::unexpected("effect setting must be 0, 1 or 2");

    song_ = &song;
    rateIndex_ = setup.rateIndex;
    mono_ = setup.channels == 1;
    effect_ = setup.effect;
    tickUnitFrames_ = kTickUnitFrames[static_cast<std::size_t>(rateIndex_)];
    fadeInterval_ = 0;
    const SongHeader& header = song.song.header;
    framesPerTick_ = static_cast<std::uint16_t>(std::min<std::uint32_t>(header.tempo * tickUnitFrames_, 0xFFFF));
    effects_.reset();
    tempoChanges_.fill(TempoChange{});

    for (int k = 0; k < kChannelCount; ++k) {
        Channel& ch = channels_[static_cast<std::size_t>(k)];
        ch = Channel{};
        ch.defaultLength = header.defaultLength;
        if (const auto start = song.song.channelStart(k)) {
            ch.hasData = true;
            ch.position = *start;
        } else {
            ch.ended = true;
        }
    }
    for (int k = 0; k < kChannelCount; ++k) {
        Channel& ch = channels_[static_cast<std::size_t>(k)];
        if (!ch.hasData) continue;
        selectVoice(ch, 0);
        stepChannel(k, 0);
        updateVolume(ch);
    }
    return {};
}

int Engine::render(std::span<std::int16_t, kWorkSamples> work) {
    std::fill(work.begin(), work.end(), std::int16_t{0});
    tempoChanges_.fill(TempoChange{});
    const std::uint16_t blockStartFramesPerTick = framesPerTick_;
    for (int k = 0; k < kChannelCount; ++k) {
        if (channels_[static_cast<std::size_t>(k)].ended) continue;
        framesPerTick_ = blockStartFramesPerTick;
        renderChannel(k, work);
    }
    effects_.process(work, effect_, mono_);

    int result = -1;
    for (const Channel& ch : channels_) {
        if (ch.ended) continue;
        result = result < 0 ? ch.loopPasses : std::min<int>(result, ch.loopPasses);
    }
    return result;
}

void Engine::renderChannel(int index, std::span<std::int16_t, kWorkSamples> work) {
    Channel& ch = channels_[static_cast<std::size_t>(index)];
    std::int16_t* const mainMix = work.data();
    std::int16_t* const sendMix = work.data() + kWorkSamples / 2;
    std::int16_t* out = ch.send ? sendMix : mainMix;
    std::uint32_t frame = 0;
    while (frame < kBlockFrames) {
        // The countdown runs out on the frame it is decremented to 0; from 0 it wraps first.
        const std::uint32_t untilTick = ch.framesToTick ? ch.framesToTick : 0x10000;
        const std::uint32_t room = kBlockFrames - frame;
        if (untilTick > room) {
            if (ch.level != 0) mixFrames(ch, out + 2 * frame, room);
            ch.framesToTick = static_cast<std::uint16_t>(untilTick - room);
            return;
        }
        // A silent channel skips straight from tick to tick.
        if (untilTick > 1 && ch.level != 0) mixFrames(ch, out + 2 * frame, untilTick - 1);
        frame += untilTick - 1;
        stepChannel(index, static_cast<std::uint16_t>(kBlockFrames - frame));
        if (ch.ended) return;
        out = ch.send ? sendMix : mainMix;
        if (ch.level != 0) mixFrames(ch, out + 2 * frame, 1);
        ++frame;
    }
}

void Engine::mixFrames(Channel& ch, std::int16_t* out, std::uint32_t frames) const {
    const std::int16_t* const samples = ch.samples;
    std::uint64_t position = ch.samplePosition;  // 32.16
    const std::uint64_t step = ch.step;
    const std::uint64_t end = std::uint64_t{ch.sampleEnd} << 16;
    const std::uint64_t loop = (std::uint64_t{ch.loopLength} << 16) | (std::uint64_t{ch.loopFraction} << 8);
    const bool stopsAtEnd = ch.oneShot != 0 || ch.loopLength == 0;
    std::int32_t left = static_cast<std::int32_t>(ch.leftVolume);
    std::int32_t right = static_cast<std::int32_t>(ch.rightVolume);
    std::uint32_t countdown = ch.segmentCountdown;
    for (std::uint32_t i = 0; i < frames; ++i, out += 2) {
        const auto at = static_cast<std::uint32_t>(position >> 16);
        const auto fraction = static_cast<std::uint32_t>(position & 0xFFFF);
        const std::int32_t s0 = samples[at];
        const std::int32_t s1 = samples[at + 1];
        // 32-bit product, wrapping as the mixer's signed multiply does for steep jumps.
        const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(s1 - s0) * fraction);
        const auto s = static_cast<std::int16_t>(s0 + (product >> 16));
        out[0] = static_cast<std::int16_t>(out[0] + ((s * left) >> 9));
        out[1] = static_cast<std::int16_t>(out[1] + ((s * right) >> 9));
        position += step;
        if (position >= end) {
            if (stopsAtEnd) {
                ch.level = 0;
                break;
            }
            position -= loop;
            if (position >= end) position -= ((position - end) / loop + 1) * loop;
        }
        if (--countdown == 0) {
            ch.segmentCountdown = 0;
            envelopeStep(ch);
            countdown = ch.segmentCountdown;
            if (ch.level == 0) break;
            left = static_cast<std::int32_t>(ch.leftVolume);
            right = static_cast<std::int32_t>(ch.rightVolume);
        }
    }
    ch.samplePosition = position;
    ch.segmentCountdown = countdown;
}

void Engine::envelopeStep(Channel& ch) const {
    ch.segmentCountdown = ch.segmentPeriod;
    const auto high = static_cast<std::uint8_t>((ch.level >> 8) - ch.stepChange);
    ch.level = static_cast<std::uint16_t>(high << 8);
    if (high == 0) return;  // the note has ended
    volumesFromLevel(ch);
    if (--ch.stepsLeft == 0) {
        loadSegment(ch, ch.segment + 1);
        ch.segmentCountdown = ch.segmentPeriod;
    }
}

void Engine::buildEnvelope(Channel& ch) const {
    const auto& p = ch.envelopeParams;
    const std::uint8_t ceiling = p[8];
    const std::uint8_t shift = p[9];
    auto period = [&](std::uint8_t rate) {
        std::uint32_t r = 0x60u - std::min<std::uint32_t>(rate, 0x5F);
        if (r >= 0x20) r = 2 * r - 0x20;
        return r * tickUnitFrames_;
    };
    auto segment = [&](std::uint8_t rate, std::int8_t change) {
        const std::uint32_t frames = period(rate);
        if (change == 0) return EnvelopeSegment{frames * 32, 2, 0};
        if (change > 0) return EnvelopeSegment{frames, static_cast<std::uint8_t>(2 * change), 1};
        return EnvelopeSegment{frames, static_cast<std::uint8_t>(-2 * change), -1};
    };
    const std::uint8_t startHalf = std::min<std::uint8_t>(std::max<std::uint8_t>(p[0], 1), ceiling);
    ch.startLevel = static_cast<std::uint8_t>(2 * startHalf);
    ch.segments[0] = segment(p[1], static_cast<std::int8_t>(startHalf - ceiling));
    ch.segments[1] = segment(p[2], static_cast<std::int8_t>(p[3]));
    ch.segments[1].period = shiftLeft(ch.segments[1].period, shift);
    const bool lastingHold = shift == 0 ? p[5] == 0 : (p[4] == 0 && p[5] == 0);
    ch.segments[2] = segment(p[4], static_cast<std::int8_t>(p[5]));
    ch.segments[2].period = shiftLeft(ch.segments[2].period, shift);
    if (lastingHold) ch.segments[2].steps = 255;
    ch.segments[3] = EnvelopeSegment{lastingHold ? 0 : shiftLeft(period(p[6]), shift), 254, 1};
    ch.segments[4] = EnvelopeSegment{period(p[7]), 254, 1};
}

void Engine::loadSegment(Channel& ch, int segment) const {
    // Past the release there is no segment: the level goes on as it was.
    if (ch.level == 0 || segment < 1 || segment > 5) return;
    const EnvelopeSegment& s = ch.segments[static_cast<std::size_t>(segment - 1)];
    if (s.period == 0) return;
    ch.segment = static_cast<std::uint8_t>(segment);
    ch.segmentPeriod = s.period;
    ch.segmentCountdown = s.period;
    ch.stepsLeft = s.steps;
    ch.stepChange = s.change;
}

void Engine::startNoteEnvelope(Channel& ch) const {
    ch.flags |= kBeforeRelease;
    ch.level = static_cast<std::uint16_t>(ch.startLevel << 8);
    const int first = ch.startLevel == 0xFE ? 2 : 1;  // already at the top: no attack
    if (!ch.hasData || ch.voice == nullptr) ch.level = 0;
    loadSegment(ch, first);
    volumesFromLevel(ch);
}

void Engine::keyOff(Channel& ch) const {
    if (!(ch.flags & kBeforeRelease) || ch.level == 0 || ch.segment > 5) return;
    loadSegment(ch, 5);
    ch.flags &= static_cast<std::uint8_t>(~kBeforeRelease);
}

void Engine::damp(Channel& ch) const {
    if (ch.level == 0) return;
    ch.segmentPeriod = tickUnitFrames_;
    ch.segmentCountdown = tickUnitFrames_;
    ch.stepsLeft = 255;
    ch.stepChange = 2;
    auto high = static_cast<std::uint8_t>(ch.level >> 8);
    if (high & 1) ++high;  // even, so that steps of 2 land on 0
    ch.level = static_cast<std::uint16_t>(high << 8);
    ch.flags &= static_cast<std::uint8_t>(~kBeforeRelease);
}

void Engine::updateVolume(Channel& ch) const {
    const auto offset = static_cast<std::uint8_t>(static_cast<std::uint16_t>(ch.volumeEnvelope.value) >> 8);
    const auto sum = static_cast<std::uint8_t>(ch.volume + offset);
    int v = sum >= 0xC0 ? 0 : sum;  // a negative offset beyond the volume counts as silence
    v = std::max(v - ch.fadeAttenuation, 0);
    auto scale = [](int x) -> std::uint16_t {
        if (x < 0) return 9;
        return static_cast<std::uint16_t>(std::max(2 * std::min(x, 135) - 18, 0));
    };
    ch.leftScale = scale(v - ch.pan);
    ch.rightScale = scale(v + ch.pan);
    volumesFromLevel(ch);
}

void Engine::volumesFromLevel(Channel& ch) const {
    ch.leftVolume = tables_.volume[(std::uint32_t{ch.level} * ch.leftScale) >> 16];
    ch.rightVolume = tables_.volume[(std::uint32_t{ch.level} * ch.rightScale) >> 16];
}

}  // namespace synth
