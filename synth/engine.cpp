#include "synth/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace synth {
namespace {

using namespace channel_flags;

constexpr std::uint32_t shiftLeft(std::uint32_t value, unsigned shift) { return shift >= 32 ? 0 : value << shift; }

#if defined(__x86_64__)
// mixRun's loops eight frames at a time with AVX2; answers the frames done, a multiple of eight.
// Where the eight frames' sample pairs lie within 17 samples (steps up to about one sample per
// frame, the usual case) they come from two plain loads and two lane permutes, which cost far
// less than a gather; elsewhere, and near the end of the samples, a gather reads them.
__attribute__((target("avx2"))) std::uint32_t mixRunAvx2(const std::int16_t* base, std::uint32_t first,
                                                         std::uint32_t step, std::int16_t left, std::int16_t right,
                                                         std::int16_t* out, std::uint32_t frames,
                                                         std::size_t available) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i at = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(first)),
                                  _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int>(step))));
    const __m256i advance = _mm256_set1_epi32(static_cast<int>(step * 8));
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i gains = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint16_t>(left) |
                                                             static_cast<std::uint32_t>(static_cast<std::uint16_t>(right)) << 16));
    std::uint32_t firstAt = first;  // lane 0's position
    std::uint32_t i = 0;
    for (; i + 8 <= frames; i += 8) {
        const std::uint32_t index = firstAt >> 16;
        const std::uint32_t spread = ((firstAt + 7 * step) >> 16) - index;
        __m256i pair;
        if (spread <= 7 && std::size_t{index} + 17 <= available) {
            // Pairs starting at even offsets from `index`, and at odd ones.
            const __m256i even = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + index));
            const __m256i odd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + index + 1));
            const __m256i offset = _mm256_sub_epi32(_mm256_srli_epi32(at, 16), _mm256_set1_epi32(static_cast<int>(index)));
            const __m256i half = _mm256_srli_epi32(offset, 1);
            const __m256i isOdd = _mm256_cmpeq_epi32(_mm256_and_si256(offset, one), one);
            pair = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(even, half),
                                      _mm256_permutevar8x32_epi32(odd, half), isOdd);
        } else {
            pair = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), _mm256_srli_epi32(at, 16), 2);
        }
        const __m256i s0 = _mm256_srai_epi32(_mm256_slli_epi32(pair, 16), 16);
        const __m256i s1 = _mm256_srai_epi32(pair, 16);
        const __m256i product = _mm256_mullo_epi32(_mm256_sub_epi32(s1, s0), _mm256_and_si256(at, low16));
        const __m256i s = _mm256_add_epi32(s0, _mm256_srai_epi32(product, 16));
        // Each sample's low 16 bits twice, for the left and the right output.
        const __m256i twice = _mm256_or_si256(_mm256_and_si256(s, low16), _mm256_slli_epi32(s, 16));
        // Bits 9..24 of the 32-bit product sample x gain: (s * gain) >> 9 as 16 bits.
        const __m256i mixed = _mm256_or_si256(_mm256_srli_epi16(_mm256_mullo_epi16(twice, gains), 9),
                                              _mm256_slli_epi16(_mm256_mulhi_epi16(twice, gains), 7));
        auto* o = reinterpret_cast<__m256i*>(out + 2 * i);
        _mm256_storeu_si256(o, _mm256_add_epi16(_mm256_loadu_si256(o), mixed));
        at = _mm256_add_epi32(at, advance);
        firstAt += 8 * step;
    }
    return i;
}
#endif

// Adds `frames` stereo frames of the voice at positions position + i * step (32.16) to out,
// with nothing to test between them. Positions are counted in 32 bits from the first one's
// sample, so a run is cut where they would pass 32 bits (only at steps of thousands of
// samples per frame).
void mixRun(const std::int16_t* samples, std::size_t sampleCount, std::uint64_t position, std::uint32_t step,
            std::int32_t left, std::int32_t right, std::int16_t* out, std::uint32_t frames) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    const auto leftGain = static_cast<std::int16_t>(left);  // 0..255
    const auto rightGain = static_cast<std::int16_t>(right);
    const std::uint32_t maxRun = step == 0 ? frames : (0xFFFFFFFFu - 0xFFFFu) / step + 1;
    while (frames > 0) {
        const std::uint32_t run = std::min(frames, maxRun);
        const std::int16_t* const base = samples + (position >> 16);
        const auto first = static_cast<std::uint32_t>(position & 0xFFFF);
        std::uint32_t i = 0;
#if defined(__x86_64__)
        if (avx2) {
            const std::size_t at = static_cast<std::size_t>(position >> 16);
            i = mixRunAvx2(base, first, step, leftGain, rightGain, out, run, at < sampleCount ? sampleCount - at : 0);
        }
#endif
        for (; i < run; ++i) {
            const std::uint32_t at = first + i * step;
            // Both neighbours in one load (little-endian: the first in the low half).
            std::uint32_t pair;
            std::memcpy(&pair, base + (at >> 16), sizeof pair);
            const std::int32_t s0 = static_cast<std::int16_t>(pair & 0xFFFF);
            const std::int32_t s1 = static_cast<std::int16_t>(pair >> 16);
            // 32-bit product, wrapping as the mixer's signed multiply does for steep jumps.
            const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(s1 - s0) * (at & 0xFFFF));
            const auto s = static_cast<std::int16_t>(s0 + (product >> 16));
            // The channel sums wrap around in 16 bits.
            out[2 * i] = static_cast<std::int16_t>(out[2 * i] + ((s * leftGain) >> 9));
            out[2 * i + 1] = static_cast<std::int16_t>(out[2 * i + 1] + ((s * rightGain) >> 9));
        }
        out += 2 * run;
        frames -= run;
        position += std::uint64_t{run} * step;
    }
}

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
    effects_.reset(effect_, tickUnitFrames_, mono_);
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
    std::uint64_t position = ch.samplePosition;  // 32.16
    const std::uint64_t step = ch.step;
    const std::uint64_t end = std::uint64_t{ch.sampleEnd} << 16;
    const std::uint64_t loop = (std::uint64_t{ch.loopLength} << 16) | (std::uint64_t{ch.loopFraction} << 8);
    const bool stopsAtEnd = ch.oneShot != 0 || ch.loopLength == 0;
    std::int32_t left = static_cast<std::int32_t>(ch.leftVolume);
    std::int32_t right = static_cast<std::int32_t>(ch.rightVolume);
    std::uint32_t countdown = ch.segmentCountdown;
    while (frames > 0) {
        // Frames up to and including the one after which the position reaches the end, and the
        // one on which the countdown runs out (from 0 it wraps first): none of the frames before
        // either needs a test, so they are mixed in one run.
        const std::uint64_t toEnd = position >= end ? 1 : step == 0 ? UINT64_MAX : (end - position + step - 1) / step;
        const std::uint64_t toEnvelope = countdown == 0 ? std::uint64_t{1} << 32 : countdown;
        const auto run = static_cast<std::uint32_t>(std::min({std::uint64_t{frames}, toEnd, toEnvelope}));
        mixRun(ch.samples, ch.voice ? ch.voice->samples.size() : 0, position, ch.step, left, right, out, run);
        out += 2 * run;
        frames -= run;
        position += run * step;
        if (run == toEnd) {
            if (stopsAtEnd) {
                ch.level = 0;
                countdown -= run - 1;  // the last frame ends the note before it counts
                break;
            }
            position -= loop;
            if (position >= end) position -= ((position - end) / loop + 1) * loop;
        }
        countdown -= run;
        if (run == toEnvelope) {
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
