/*
 * Runs after a block's channels are mixed: the chorus units read and feed their delay lines, then
 * the echo, then the send half of the work area is added into the main half and mono output is
 * packed. The setters turn command values into running state, converting tick units to frames with
 * the factor stored by reset, so reset comes first. process reads that state and the shared delay
 * memory every block.
 */
#include "synth/effects.h"

#include <algorithm>

namespace synth {
namespace {

// Bits 8..23 of the signed product.
std::int16_t scaled(std::int32_t a, std::int32_t b) { return static_cast<std::int16_t>((a * b) >> 8); }

std::int16_t wrap(std::int32_t v) { return static_cast<std::int16_t>(v); }

// The first half of the work area (4096 samples, 2048 stereo frames) is the main mix, the second
// half the send mix.
std::int16_t* mainMix(std::span<std::int16_t, kWorkSamples> work) { return work.data(); }
std::int16_t* sendMix(std::span<std::int16_t, kWorkSamples> work) { return work.data() + kWorkSamples / 2; }

void addSendStereo(std::span<std::int16_t, kWorkSamples> work) {
    std::int16_t* main = mainMix(work);
    const std::int16_t* send = sendMix(work);
    for (int i = 0; i < 2 * kBlockFrames; ++i) main[i] = wrap(main[i] + send[i]);
}

// Adds the send mix into the main mix. Mono output: sample i = main left i + send left i,
// packed from the start of the area (safe in place: sample i is written after frame i is read).
void mixSend(std::span<std::int16_t, kWorkSamples> work, bool mono) {
    if (!mono) return addSendStereo(work);
    std::int16_t* main = mainMix(work);
    const std::int16_t* send = sendMix(work);
    for (int i = 0; i < kBlockFrames; ++i) main[i] = wrap(main[2 * i] + send[2 * i]);
}

void foldMono(std::span<std::int16_t, kWorkSamples> work) {
    std::int16_t* main = mainMix(work);
    for (int i = 0; i < kBlockFrames; ++i) main[i] = main[2 * i];
}

}  // namespace

void EffectUnits::reset(int effectSetting, std::uint32_t tickUnitFrames, bool mono) {
    echo_ = EchoSettings{};
    chorus_ = {};
    echoUnit_ = EchoUnit{};
    chorusUnits_ = {};
    tickUnitFrames_ = tickUnitFrames;
    mono_ = mono;
    // Setting 1 clears the echo's first 8192 samples and setting 2 all 16,384; setting 0 clears
    // nothing and a negative setting counts as 0.
    const std::size_t cleared = std::min<std::size_t>(static_cast<std::size_t>(std::max(effectSetting, 0)) * 8192, kDelaySamples);
    std::fill_n(delay_.begin(), cleared, std::int16_t{0});
}

void EffectUnits::setEcho(const EchoSettings& echo) {
    echo_ = echo;
    EchoUnit unit;
    unit.gain = echo.gain;
    unit.feedback = echo.feedback;
    unit.source = echo.source;
    // Both products are taken in 16 bits, and the frame count is doubled because left and right
    // samples interleave in the line: 100 tick units at 16 frames give 1600 frames, a length of
    // 3200 samples.
    const auto length = static_cast<std::uint16_t>(static_cast<std::uint16_t>(echo.delayTickUnits * tickUnitFrames_) * 2u);
    // A line longer than the echo's half of the memory would run into the chorus lines and past
    // the memory's end; a length of 0 would wrap its countdown: that echo is off.
    unit.length = static_cast<std::uint16_t>(std::min<std::uint32_t>(length, kMaxEchoLength));
    if (unit.length == 0) unit.gain = 0;
    unit.countdown = unit.length;
    unit.position = 0;
    echoUnit_ = unit;
}

void EffectUnits::setChorusTap(int unit, int tap, const ChorusTapSettings& settings) {
    ChorusUnitSettings& u = chorus_[static_cast<std::size_t>(unit)];
    u.taps[static_cast<std::size_t>(tap)] = settings;
    u.enabled = true;
    // Units 2..5 keep their settings and are marked enabled, but only units 0 and 1 get running
    // state.
    if (unit >= kRunningChorusUnits) return;

    ChorusUnit& running = chorusUnits_[static_cast<std::size_t>(unit)];
    running.lineStart = static_cast<std::uint32_t>(unit + 2) * kLineSamples;
    running.writePosition = running.lineStart;
    running.lineEnd = running.lineStart + kLineSamples;
    ChorusTap& t = running.taps[static_cast<std::size_t>(tap)];
    t.gain = settings.gain;
    t.feedback = settings.feedback;
    // A delay beyond the line would put the read position before its start.
    const std::uint32_t delay =
        std::min<std::uint32_t>(static_cast<std::uint16_t>(settings.delayTickUnits * tickUnitFrames_), kMaxTapDelay);
    // Reading trails writing within a 4095-sample ring: a delay of 160 frames starts reading at
    // lineStart + 3935 while writing starts at lineStart.
    t.readPosition = delay == 0 ? running.lineStart : running.lineStart + kMaxTapDelay - delay;
    t.readFraction = 0;
    t.readEnd = running.lineStart + kMaxTapDelay;
    t.stepsReload = static_cast<std::uint8_t>(settings.steps & 0xFE);
    t.stepsLeft = static_cast<std::uint8_t>(t.stepsReload / 2);
    t.intervalReload = static_cast<std::uint16_t>(settings.interval * tickUnitFrames_);
    t.intervalCountdown = t.intervalReload;
    t.delta = settings.delta;
    const std::uint8_t phase = mono_ ? 0 : settings.phase;
    // Each mask is XORed onto the tap's output, and 0xFFFF turns o into -o - 1 on that side; phase
    // bit 2 inverts the left and bit 1 the right, and mono output inverts neither.
    t.leftMask = phase & 2 ? 0xFFFF : 0;
    t.rightMask = phase & 1 ? 0xFFFF : 0;
    t.rate = 0x100;
}

void EffectUnits::setChorusInput(int unit, std::uint8_t source, std::uint8_t spare) {
    chorus_[static_cast<std::size_t>(unit)].source = source;
    chorus_[static_cast<std::size_t>(unit)].spare = spare;
}

void EffectUnits::runTap(ChorusUnit& unit, ChorusTap& tap, std::int16_t* input, bool writeLine) {
    for (int frame = 0; frame < kBlockFrames; ++frame) {
        std::int16_t* side = input + 2 * frame;
        const std::int32_t s0 = delay_[tap.readPosition];
        const std::int32_t s1 = delay_[tap.readPosition + 1];
        // Linear interpolation with an 8-bit fraction; because readPosition stays below readEnd,
        // the second read lands at most on lineStart + 4095, still inside the line.
        const std::int16_t d = wrap(s0 + (((s1 - s0) * tap.readFraction) >> 8));
        if (writeLine) {
            // Only tap 0 feeds the line: half of each side plus its delayed sample scaled by
            // feedback, taken before this tap's own output is added to the frame.
            const std::int16_t w = wrap((side[0] >> 1) + (side[1] >> 1) + scaled(d, tap.feedback));
            delay_[unit.writePosition++] = w;
            if (unit.writePosition == unit.lineEnd) {
                // The line repeats every 4,095 samples: its first and last samples agree.
                unit.writePosition = unit.lineStart;
                delay_[unit.writePosition++] = w;
            }
        }
        const std::int16_t o = scaled(d, tap.gain);
        side[0] = wrap(side[0] + static_cast<std::int16_t>(o ^ static_cast<std::int16_t>(tap.leftMask)));
        side[1] = wrap(side[1] + static_cast<std::int16_t>(o ^ static_cast<std::int16_t>(tap.rightMask)));

        // rate is in 1/256 sample per frame: 0x100 keeps pace with writing, and 0x101 gains one
        // extra sample every 256 frames through the fraction's carry.
        const unsigned fraction = tap.readFraction + (tap.rate & 0xFFu);
        tap.readFraction = static_cast<std::uint8_t>(fraction);
        tap.readPosition += (tap.rate >> 8) + (fraction >> 8);
        if (tap.readPosition >= tap.readEnd) tap.readPosition -= kMaxTapDelay;
        // Every intervalReload frames the rate moves by delta, and when stepsLeft runs out delta
        // changes sign, so the read speed swings up and down.
        if (--tap.intervalCountdown == 0) {
            tap.intervalCountdown = tap.intervalReload;
            tap.rate = static_cast<std::uint16_t>(tap.rate + tap.delta);
            if (--tap.stepsLeft == 0) {
                tap.delta = static_cast<std::int16_t>(-tap.delta);
                tap.stepsLeft = tap.stepsReload;
            }
        }
    }
}

void EffectUnits::chorusPass(std::span<std::int16_t, kWorkSamples> work) {
    for (int u = 0; u < kRunningChorusUnits; ++u) {
        const ChorusUnitSettings& settings = chorus_[static_cast<std::size_t>(u)];
        if (!settings.enabled) continue;
        ChorusUnit& unit = chorusUnits_[static_cast<std::size_t>(u)];
        std::int16_t* input = settings.source == 0 ? mainMix(work) : sendMix(work);
        // Taps run in turn on the same input, so later taps add onto frames that already hold the
        // earlier taps' output.
        for (int t = 0; t < kChorusTaps; ++t) {
            ChorusTap& tap = unit.taps[static_cast<std::size_t>(t)];
            if (tap.gain != 0) runTap(unit, tap, input, t == 0);
        }
    }
}

void EffectUnits::reverbPass(std::span<std::int16_t, kWorkSamples> work, bool mono) {
    EchoUnit& echo = echoUnit_;
    if (echo.gain == 0) return mixSend(work, mono);
    // Source 2 adds the send mix first, on the stereo layout; mono packing waits for the echo.
    if (echo.source == 2) addSendStereo(work);
    std::int16_t* input = echo.source == 1 ? sendMix(work) : mainMix(work);
    // The echo walks both sides interleaved, so a line of length L delays by L / 2 frames; the
    // output gets the delayed sample scaled by gain, and the line keeps the input plus the delayed
    // sample scaled by feedback.
    for (int i = 0; i < 2 * kBlockFrames; ++i) {
        const std::int16_t x = input[i];
        const std::int16_t d = delay_[echo.position];
        input[i] = wrap(x + scaled(d, echo.gain));
        delay_[echo.position] = wrap(x + scaled(d, echo.feedback));
        ++echo.position;
        if (--echo.countdown == 0) {
            echo.position = 0;
            echo.countdown = echo.length;
        }
    }
    if (echo.source != 2) {
        mixSend(work, mono);
    } else if (mono) {
        foldMono(work);
    }
}

void EffectUnits::process(std::span<std::int16_t, kWorkSamples> work, int effectSetting, bool mono) {
    // With setting 0 the send half is never added into the output.
    if (effectSetting == 0) {
        if (mono) foldMono(work);
        return;
    }
    if (effectSetting == 2) chorusPass(work);
    reverbPass(work, mono);
}

}  // namespace synth
