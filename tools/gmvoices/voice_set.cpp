#include "tools/gmvoices/voice_set.h"

#include "synth/engine_tables.h"
#include "synth/voice.h"
#include "tools/kvvvoice/voice_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <tuple>

namespace gmvoices {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr double kTickUnitsPerSecond = 2756.25;
constexpr double kDbPerLevelStep = 0.376;  // one envelope level step at full volume
// Every voice is scaled to this loudness (RMS of its first half second) unless its peak stops
// it; the definitions' volume offsets make up the rest and give back the SoundFont's own balance:
// a recording's level less its zone's attenuation, which SoundFont players (fluidsynth among
// them) apply at 0.4 of its stated centibels, against the level of a typical program.
constexpr double kTargetRmsDb = -20;
constexpr double kReferenceLevelDb = -14;  // about the median program of TimGM6mb
constexpr double kDbPerAttenuationCentibel = 0.04;
constexpr double kDbPerVolumeUnit = 0.51;  // a volume offset of 1, through the converter's formula
constexpr int kBaseVolumeOffset = -4;      // headroom for dense songs in the 16-bit mix

// An envelope rate byte whose segment takes about `tickUnits` per level step (1..160).
int rateFor(double tickUnits) {
    const int r = static_cast<int>(std::lround(std::clamp(tickUnits, 1.0, 160.0)));
    if (r < 0x20) return 0x60 - r;
    return 0x60 - std::min((r + 0x20 + 1) / 2, 0x60);
}

// The engine's volume table falls this much a step; a pan step moves the sides four steps apart.
const double kDbPerVolumeStep = 20 * std::log10(65536.0 / 0xF526);

// A drum's pan for a SoundFont pan (-500 left .. 500 right), and the dB its offset must take back.
// The SoundFont pans with equal power (cosine left, sine right); the converter turns a drum's pan
// into (pan - 64) / 4 steps of the engine's balance, which raise one side as much as they lower
// the other, so that a drum off the centre sounds louder than the SoundFont plays it. The value
// whose steps come nearest the SoundFont's difference between the sides; a full side stops at
// the engine's limit.
struct DrumPan {
    int value = 64;
    double loudnessDb = 0;
};
DrumPan drumPan(int sf2Pan) {
    const double angle = (std::clamp(sf2Pan, -500, 500) + 500) / 1000.0 * std::numbers::pi / 2;
    const double rightOverLeftDb = 20 * std::log10(std::max(std::sin(angle), 1e-6) / std::max(std::cos(angle), 1e-6));
    const int steps = std::clamp(static_cast<int>(std::lround(rightOverLeftDb / (4 * kDbPerVolumeStep))), -16, 15);
    const double side = std::pow(10.0, 2 * steps * kDbPerVolumeStep / 10);  // power ratio of a side to the centre
    return {64 + 4 * steps, 10 * std::log10((side + 1 / side) / 2)};
}

double seconds(int timecents) { return std::pow(2.0, timecents / 1200.0); }

// The engine's envelope set for a zone's volume envelope: attack from silence, decay to the
// sustain level (in dB per step of the level), a lasting hold there, and the release.
struct OwnEnvelope {
    std::array<std::uint8_t, 8> parameters{};
    std::uint8_t shift = 0;
};
OwnEnvelope ownEnvelope(const Sf2Zone& z) {
    OwnEnvelope e;
    auto& p = e.parameters;
    const double attack = seconds(z.attackVolEnv);
    if (attack < 0.005) {
        p[0] = 0x7F;
        p[1] = 0x5F;
    } else {
        // The SoundFont's attack rises linearly in amplitude, so it is 20 dB down a tenth of the
        // way in; the engine's rises in dB: from 20 dB down (level 200) in 54 steps.
        p[0] = 100;
        p[1] = static_cast<std::uint8_t>(rateFor(attack * kTickUnitsPerSecond / 54));
    }
    // The SoundFont decay runs 100 dB in its time; the level steps are 0.376 dB each.
    const double sustainDb = z.sustainVolEnv / 10.0;
    const int steps = static_cast<int>(std::lround(std::min(sustainDb, 96.0) / kDbPerLevelStep));
    if (steps < 2) {
        p[2] = 0x5F;
        p[3] = 0;  // a short hold, then the lasting hold below
    } else {
        double perStep = seconds(z.decayVolEnv) * kDbPerLevelStep / 100 * kTickUnitsPerSecond;
        while (perStep > 160 && e.shift < 7) {
            perStep /= 2;
            ++e.shift;
        }
        p[2] = static_cast<std::uint8_t>(rateFor(perStep));
        p[3] = static_cast<std::uint8_t>(std::min(steps / 2, 127));
    }
    p[4] = p[5] = 0;  // a lasting hold at the sustain level until the key-off
    p[6] = 0;
    p[7] = static_cast<std::uint8_t>(rateFor(seconds(z.releaseVolEnv) * kDbPerLevelStep / 100 * kTickUnitsPerSecond));
    return e;
}

// The three sets every voice offers besides its own: hold, slow decay, fast decay.
constexpr std::array<std::array<std::uint8_t, 8>, 3> kCommonSets = {{
    {0x7F, 0x5F, 0x5F, 0x00, 0x00, 0x00, 0x00, 0x5A},
    {0x7F, 0x5F, 0x1D, 0x28, 0x10, 0x20, 0x10, 0x58},
    {0x7F, 0x5F, 0x3F, 0x28, 0x30, 0x20, 0x30, 0x5A},
}};

// A rate of the ladder that keeps the retuned recording's detail: the lowest at or above twice
// the rate at which it would play unchanged, since the engine's linear interpolation dulls what
// lies near half a voice's rate (the telephone's ring lost 15 dB at 4 kHz at the plain rate).
int rateCodeFor(double sampleRate, double pitchHz) {
    const double wanted = sampleRate * kvvvoice::kMiddleC / pitchHz * 1.94;
    for (int code = 7; code > 0; --code)
        if (synth::kLadderRates[static_cast<std::size_t>(code)] >= wanted) return code;
    return 0;
}

// Sets a voice's loop to the last `loopLength` samples (fraction included), as the engine plays
// it: from loop start + fraction / 256 to the end.
void setLoop(std::vector<std::uint8_t>& f, std::uint32_t length, double loopLength) {
    const double start = std::max(0.0, double(length) - loopLength);
    auto whole = static_cast<std::uint32_t>(start);
    long fraction = std::lround((start - whole) * 256);
    if (fraction == 256) {
        ++whole;
        fraction = 0;
    }
    if (whole + (fraction ? 1u : 0u) >= length) return;  // too short for the engine: the builder's loop stays
    f[synth::voice_header::kLoopStart] = static_cast<std::uint8_t>(whole);
    f[synth::voice_header::kLoopStart + 1] = static_cast<std::uint8_t>(whole >> 8);
    f[synth::voice_header::kLoopStartHigh] = static_cast<std::uint8_t>(whole >> 16);
    f[synth::voice_header::kLoopStartHigh + 1] = static_cast<std::uint8_t>(whole >> 24);
    f[synth::voice_header::kLoopFraction] = static_cast<std::uint8_t>(fraction);
}

double rmsDb(std::span<const std::int16_t> s, std::size_t count) {
    count = std::min(count, s.size());
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += double(s[i]) * s[i];
    const double rms = count ? std::sqrt(sum / double(count)) : 0;
    return rms > 0 ? 20 * std::log10(rms / 32768) : -120;
}

struct MadeVoice {
    int slot = 0;
    int volume = 0;  // definition volume offset
};

// A voice as made, before a zone's attenuation: its slot and the dB its offset must give.
struct StoredVoice {
    int slot = 0;
    double offsetDb = 0;
};

class SetBuilder {
public:
    explicit SetBuilder(const SoundFont& font) : font_(font) {}

    std::expected<VoiceSet, std::string> run() {
        for (int program = 0; program < 128; ++program) {
            const Sf2Preset* preset = nullptr;
            for (int p = program; p >= 0 && !preset; --p) preset = font_.findPreset(0, p);  // a lower program stands in
            if (!preset) preset = firstMelodic();
            if (!preset) return std::unexpected("the SoundFont has no presets of bank 0");
            const Sf2Zone* zone = nearestZone(*preset, kZoneKey);
            if (!zone) return std::unexpected(fill("preset \"{}\" has no zones", preset->name));
            // Key 60 sounds as the SoundFont plays it, whatever the zone's cents per key; the
            // engine moves every other key by a semitone.
            const double pitch = kvvvoice::kMiddleC * std::pow(2.0, -playedCents(*zone, kZoneKey) / 1200);
            auto made = voiceFor(*zone, pitch, fill("gm{}", std::to_string(1000 + program).substr(1)), layersDb(*preset, *zone, kZoneKey));
            if (!made) return std::unexpected(fill("program {} (\"{}\"): {}", program + 1, preset->name, made.error()));
            set_.programs[static_cast<std::size_t>(program)] = {made->slot, kOwnEnvelopeSet, 0, made->volume};
        }
        nameProgramVoices();
        silentSlot_ = static_cast<int>(set_.voices.size());
        set_.voices.push_back({silentSlot_, "silence", silentVoice()});
        const Sf2Preset* standard = font_.findPreset(128, 0);
        if (!standard) return std::unexpected("the SoundFont has no standard drum kit (bank 128, program 0)");
        auto standardKit = kit(*standard, "dr");
        if (!standardKit) return std::unexpected(standardKit.error());
        set_.kits.push_back(*standardKit);
        for (std::size_t k = 1; k < kGsKitPrograms.size(); ++k) {
            const Sf2Preset* own = font_.findPreset(128, kGsKitPrograms[k] - 1);
            if (!own) {
                set_.kits.push_back(*standardKit);  // the standard kit stands in
                continue;
            }
            auto made = kit(*own, "k" + std::to_string(k), &*standardKit);
            if (!made) return std::unexpected(made.error());
            set_.kits.push_back(*made);
        }
        if (set_.voices.size() > 256) return std::unexpected("the voice set needs more than 256 voice slots");
        set_.kvx = definitions(false);
        set_.kvxgs = definitions(true);
        return std::move(set_);
    }

private:
    // The named programs' voices take their names. A voice that already has one (a font whose
    // programs share a sound) is copied under the second name, so that every name exists.
    void nameProgramVoices() {
        std::vector<bool> named(set_.voices.size(), false);
        for (const NamedProgram& n : kNamedPrograms) {
            ProgramEntry& entry = set_.programs[static_cast<std::size_t>(n.program)];
            const auto slot = static_cast<std::size_t>(entry.slot);
            if (!named[slot]) {
                set_.voices[slot].name = n.name;
                named[slot] = true;
                continue;
            }
            entry.slot = static_cast<int>(set_.voices.size());
            set_.voices.push_back({entry.slot, n.name, set_.voices[slot].bytes});
            named.push_back(true);
        }
    }

    const Sf2Preset* firstMelodic() const {
        for (const Sf2Preset& p : font_.presets)
            if (p.bank == 0) return &p;
        return nullptr;
    }

    // How many cents from its recording the SoundFont plays a zone's sample at `key`.
    double playedCents(const Sf2Zone& zone, int key) const {
        const Sf2Sample& sample = font_.samples[zone.sample];
        return (key - zone.effectiveRootKey(sample)) * zone.scaleTuning + zone.coarseTune * 100.0 + zone.fineTune +
               sample.pitchCorrection;
    }

    const Sf2Zone* nearestZone(const Sf2Preset& preset, int key) const {
        if (const Sf2Zone* z = findZone(font_, preset, key, kZoneVelocity)) return z;
        const Sf2Zone* best = nullptr;
        int bestDistance = 1000;
        for (const Sf2Zone& z : preset.zones) {
            const int distance = key < z.keyLo ? z.keyLo - key : key > z.keyHi ? key - z.keyHi : 0;
            if (distance < bestDistance) {
                best = &z;
                bestDistance = distance;
            }
        }
        return best;
    }

    static Bytes silentVoice() {
        Bytes f(synth::kVoiceHeaderSize + 4, 0);
        std::copy_n("FSPW", 4, f.begin());
        f[synth::voice_header::kLength] = 2;
        f[synth::voice_header::kEnvelopeSelector] = synth::voice_header::kBuiltInEnvelope;
        f[synth::voice_header::kOneShot] = 1;
        f[synth::voice_header::kStorage] = synth::voice_header::kStoredAsIs;
        std::fill_n(f.begin() + synth::voice_header::kEnvelopeLimits, 8, 0xFF);
        return f;
    }

    std::expected<std::array<DrumEntry, 128>, std::string> kit(const Sf2Preset& preset, const std::string& prefix,
                                                               const std::array<DrumEntry, 128>* standard = nullptr) {
        std::array<DrumEntry, 128> entries{};
        for (DrumEntry& e : entries) e = {silentSlot_, kOwnEnvelopeSet, 36, 0, 64};
        if (standard) entries = *standard;  // a kit's missing notes come from the standard kit
        for (int key = 0; key < 128; ++key) {
            const Sf2Zone* zone = findZone(font_, preset, key, kZoneVelocity);
            if (!zone) {
                if (!standard && key >= kDrumNoteFirst && key <= kDrumNoteLast)
                    return std::unexpected(fill("drum kit \"{}\" has no sound for note {}", preset.name, key));
                continue;
            }
            // Whole semitones of the SoundFont's shift go into the drum's note number, the rest
            // into the retuning.
            const double cents = playedCents(*zone, key);
            const int semitones = std::clamp(static_cast<int>(std::lround(cents / 100)), -36, 59);
            const double pitch = kvvvoice::kMiddleC * std::pow(2.0, (semitones * 100 - cents) / 1200);
            const DrumPan pan = drumPan(zone->pan);
            auto made = voiceFor(*zone, pitch, prefix + std::to_string(1000 + key).substr(1),
                                 layersDb(preset, *zone, key) - pan.loudnessDb);
            if (!made) return std::unexpected(fill("drum note {} of \"{}\": {}", key, preset.name, made.error()));
            entries[static_cast<std::size_t>(key)] = {made->slot, kOwnEnvelopeSet, 36 + semitones, made->volume,
                                                      pan.value};
        }
        return entries;
    }

    // A zone's level as the SoundFont plays it: its recording's less its attenuation.
    static double fontLevelDb(const Sf2Zone& zone, const ZoneSound& sound) {
        return rmsDb(sound.samples, static_cast<std::size_t>(sound.sampleRate / 2)) - kDbPerAttenuationCentibel * zone.attenuation;
    }

    // How much louder than `chosen` alone the SoundFont plays `key`, sounding every zone layered
    // there (a horn section of four recordings; the loudest is not always the longest).
    double layersDb(const Sf2Preset& preset, const Sf2Zone& chosen, int key) const {
        double chosenPower = 0, total = 0;
        for (const Sf2Zone& z : preset.zones) {
            if (!z.covers(key, kZoneVelocity)) continue;
            auto sound = zoneSound(font_, z);
            if (!sound) continue;
            const double power = std::pow(10.0, fontLevelDb(z, *sound) / 10);
            total += power;
            if (&z == &chosen) chosenPower = power;
        }
        return chosenPower > 0 && total > chosenPower ? 10 * std::log10(total / chosenPower) : 0;
    }

    // The voice of a zone retuned from `pitchHz` (the recording's pitch as the builder counts
    // it: what sounds as C); one voice per distinct sound, named after its first user. Its
    // offset gives the zone's level in the SoundFont's balance, `extraDb` louder (layers, pan).
    std::expected<MadeVoice, std::string> voiceFor(const Sf2Zone& zone, double pitchHz, const std::string& name, double extraDb) {
        auto sound = zoneSound(font_, zone);
        if (!sound) return std::unexpected(sound.error());
        const OwnEnvelope envelope = ownEnvelope(zone);
        const auto key = std::make_tuple(sound->samples.data(), sound->samples.size(), sound->loopStart.value_or(0),
                                         std::lround(pitchHz * 1000), envelope.parameters, envelope.shift);
        // The same sound may serve zones of different attenuation.
        auto withAttenuation = [&zone, extraDb](const StoredVoice& v) {
            const double db = v.offsetDb - kDbPerAttenuationCentibel * zone.attenuation + extraDb;
            return MadeVoice{v.slot, std::clamp(kBaseVolumeOffset + static_cast<int>(std::lround(db / kDbPerVolumeUnit)), -40, 20)};
        };
        if (auto found = made_.find(key); found != made_.end()) return withAttenuation(found->second);

        // Loudness: the recording scaled to the target unless its peak forbids; the offset makes up the rest.
        const std::size_t head = static_cast<std::size_t>(sound->sampleRate / 2);
        const double level = rmsDb(sound->samples, head);
        int peak = 1;
        for (std::int16_t s : sound->samples) peak = std::max(peak, std::abs(int{s}));
        const double wanted = std::pow(10.0, (kTargetRmsDb - level) / 20);
        const double gain = std::min(wanted, 30000.0 / peak);
        std::vector<std::int16_t> scaled(sound->samples.size());
        std::transform(sound->samples.begin(), sound->samples.end(), scaled.begin(),
                       [gain](std::int16_t s) { return static_cast<std::int16_t>(std::lround(s * gain)); });
        const double offsetDb = level > -119 ? 20 * std::log10(wanted / gain) + level - kReferenceLevelDb : 0;

        kvvvoice::BuildOptions options;
        if (!(pitchHz >= 20 && pitchHz <= sound->sampleRate / 2.0))
            return std::unexpected(fill("its pitch {} Hz is out of range", std::lround(pitchHz)));
        options.pitchHz = pitchHz;
        options.rateCode = rateCodeFor(sound->sampleRate, pitchHz);
        // Asked for a loop, the builder loops whole periods of C; the loop is then set to the
        // SoundFont's own, mapped exactly, since a zone tuned away from its recording (a fine
        // tune) does not hold whole periods of C. A sound shorter than a period plays once.
        if (sound->loopStart) options.loopStartSeconds = 0.0;
        auto built = kvvvoice::buildVoice(scaled, sound->sampleRate, options);
        if (!built && options.loopStartSeconds) {
            options.loopStartSeconds.reset();
            built = kvvvoice::buildVoice(scaled, sound->sampleRate, options);
        }
        if (!built) return std::unexpected(built.error());
        if (built->loopStart) {
            const double step = sound->sampleRate * kvvvoice::kMiddleC /
                                (pitchHz * synth::kLadderRates[static_cast<std::size_t>(options.rateCode)]);
            setLoop(built->file, built->length, double(sound->samples.size() - *sound->loopStart) / step);
        }
        Bytes& f = built->file;
        for (std::size_t s = 0; s < kCommonSets.size(); ++s)
            std::copy(kCommonSets[s].begin(), kCommonSets[s].end(), f.begin() + synth::voice_header::kEnvelopeSets + 8 * s);
        std::copy(envelope.parameters.begin(), envelope.parameters.end(), f.begin() + synth::voice_header::kEnvelopeSets + 24);
        f[synth::voice_header::kEnvelopeLimits + 6] = 0x7F;
        f[synth::voice_header::kEnvelopeLimits + 7] = envelope.shift;
        f[synth::voice_header::kEnvelopeSelector] = kOwnEnvelopeSet - 1;

        const StoredVoice stored{static_cast<int>(set_.voices.size()), offsetDb};
        set_.voices.push_back({stored.slot, name, std::move(f)});
        made_.emplace(key, stored);
        return withAttenuation(stored);
    }

    std::string definitions(bool gs) const {
        std::string t;
        t += "; General MIDI voices made from the TimGM6mb SoundFont (GNU GPL version 2; see COPYING.voices).\r\n";
        t += gs ? "; GS drum kits: programs 1 9 17 25 26 33 41 49 57 of channel 10.\r\n"
                : "; One drum set, the standard kit.\r\n";
        t += "; slot, voice name, \\note value (the note at which the voice sounds as C4)\r\n*pcmfile\r\n";
        for (const auto& v : set_.voices) t += fill("{} {} \\36\r\n", v.slot, v.name);
        t += "; per program: voice slot, envelope set, octave, volume offset, vibrato depth, vibrato delay\r\n*program\r\n";
        for (const ProgramEntry& p : set_.programs)
            t += fill("{} {} {} {} 0 0\r\n", p.slot, p.envelope, p.octave, p.volume);
        if (gs) {
            t += "*drumset\r\n" + std::to_string(kGsKitPrograms.size()) + "\r\n*drumsetno\r\n";
            for (int program : kGsKitPrograms) t += fill("{} ", program);
            t += "\r\n";
        }
        const std::size_t kits = gs ? set_.kits.size() : 1;
        for (std::size_t k = 0; k < kits; ++k) {
            t += "; per MIDI note 0..127: voice slot, envelope set, note number, volume offset, pan\r\n*drum\r\n";
            for (const DrumEntry& d : set_.kits[k])
                t += fill("{} {} {} {} {}\r\n", d.slot, d.envelope, d.note, d.volume, d.pan);
        }
        return t;
    }

    const SoundFont& font_;
    VoiceSet set_;
    int silentSlot_ = 0;
    std::map<std::tuple<const std::int16_t*, std::size_t, std::size_t, long, std::array<std::uint8_t, 8>, std::uint8_t>, StoredVoice>
        made_;
};

}  // namespace

std::expected<VoiceSet, std::string> buildVoiceSet(const SoundFont& font) { return SetBuilder(font).run(); }

std::string licenceText() {
    return "The PCM voices in the pcmgm folder and the voice-definition files kvx.cfg and kvxgs.cfg\n"
           "were made at build time from the TimGM6mb SoundFont (TimGM6mb.sf2 by Tim Brechbill, from\n"
           "the Debian package timgm6mb-soundfont), which is free software under the\n"
           "GNU General Public License, version 2. These voices, derived from it, are under the same\n"
           "licence; its text is in /usr/share/common-licenses/GPL-2 on Debian systems.\n";
}

}  // namespace gmvoices
