#include "synth/effects.h"

namespace synth {
namespace {

// Adds the send mix into the main mix. Mono output: sample i = main left i + send left i,
// packed from the start of the area (safe in place: sample i is written after frame i is read).
void mixSend(std::span<std::int16_t, kWorkSamples> work, bool mono) {
    std::int16_t* main = work.data();
    const std::int16_t* send = work.data() + kWorkSamples / 2;
    if (mono) {
        for (int i = 0; i < kBlockFrames; ++i)
            main[i] = static_cast<std::int16_t>(main[2 * i] + send[2 * i]);
    } else {
        for (int i = 0; i < 2 * kBlockFrames; ++i) main[i] = static_cast<std::int16_t>(main[i] + send[i]);
    }
}

void foldMono(std::span<std::int16_t, kWorkSamples> work) {
    std::int16_t* main = work.data();
    for (int i = 0; i < kBlockFrames; ++i) main[i] = main[2 * i];
}

}  // namespace

void EffectUnits::reset() {
    echo_ = EchoSettings{};
    chorus_ = {};
}

void EffectUnits::setChorusTap(int unit, int tap, const ChorusTapSettings& settings) {
    ChorusUnitSettings& u = chorus_[static_cast<std::size_t>(unit)];
    u.taps[static_cast<std::size_t>(tap)] = settings;
    u.enabled = true;
}

void EffectUnits::setChorusInput(int unit, std::uint8_t source, std::uint8_t spare) {
    chorus_[static_cast<std::size_t>(unit)].source = source;
    chorus_[static_cast<std::size_t>(unit)].spare = spare;
}

void EffectUnits::process(std::span<std::int16_t, kWorkSamples> work, int effectSetting, bool mono) const {
    if (effectSetting == 0) {
        if (mono) foldMono(work);
        return;
    }
    mixSend(work, mono);
}

}  // namespace synth
