#pragma once
// The synthesis engine: renders a loaded song block by block into 16-bit samples.
//
// 128 channels, each playing one note at a time from one voice with interpolated resampling,
// an eight-parameter envelope, a logarithmic volume table and a pan. The arithmetic is integer
// throughout and the channel sums wrap around in 16 bits (nothing is clipped): that is the
// defined sound. One block is 2048 frames; it is rendered into a work area of 8192 samples
// (main mix then send mix, stereo frames) and the finished output is left at its start.
//
// Not thread-safe: one engine plays one song on the caller's thread. The song must outlive the
// run (start() to the last render()).

#include "synth/channel.h"
#include "synth/effects.h"
#include "synth/engine_tables.h"
#include "synth/song_loader.h"

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace synth {

struct EngineSetup {
    int rateIndex = 0;  // 0..4: 44100, 33075, 22050, 16538, 11025 Hz
    int channels = 2;   // output channels: 1 mono, 2 stereo
    int effect = 0;     // 0 none, 1 echo, 2 chorus and echo
};

// "Not supported ..%dHz 16Bit %dChannel", with "\nRetry monaural sound\n" for stereo.
std::string notSupportedMessage(int sampleRate, int channels);

class Engine {
public:
    static constexpr int kChannelCount = 128;
    // A stream that runs this many events in one tick without a note or rest (it leads back to
    // itself) is ended there.
    static constexpr int kMaxEventsPerTick = 65536;

    // Prepares the song (engine_init). Refuses rate indices outside 0..4 (5 and 6 have no
    // output rate and their pitch rows run past the tables) with the "not supported" message,
    // and other setups outside their ranges.
    std::expected<void, std::string> start(const LoadedSong& song, const EngineSetup& setup);

    // Renders one block (engine_render): -1 once every channel has ended, otherwise the
    // smallest loop-pass count among the running channels. The output is the first
    // outputChannels() * 2048 samples of `work`.
    int render(std::span<std::int16_t, kWorkSamples> work);

    // Ticks per fade step; 0 no fade. The player sets it after the chosen loop passes.
    void setFadeInterval(std::uint32_t ticks) { fadeInterval_ = ticks; }

    int sampleRate() const { return kSampleRates[static_cast<std::size_t>(rateIndex_)]; }
    int outputChannels() const { return mono_ ? 1 : 2; }
    std::uint16_t framesPerTick() const { return framesPerTick_; }
    const Channel& channel(int index) const { return channels_[static_cast<std::size_t>(index)]; }
    const EffectUnits& effects() const { return effects_; }

private:
    struct TempoChange {
        std::uint16_t position = 0xFFFF;  // frames left in the block, counting the current one
        std::uint16_t framesPerTick = 0xFFFF;
    };

    // Block loop and mixing (engine.cpp).
    void renderChannel(int index, std::span<std::int16_t, kWorkSamples> work);
    void mixFrames(Channel& ch, std::int16_t* out, std::uint32_t frames) const;
    void envelopeStep(Channel& ch) const;

    // Envelope and level (engine.cpp).
    void buildEnvelope(Channel& ch) const;
    void loadSegment(Channel& ch, int segment) const;
    void startNoteEnvelope(Channel& ch) const;
    void keyOff(Channel& ch) const;
    void damp(Channel& ch) const;
    void updateVolume(Channel& ch) const;
    void volumesFromLevel(Channel& ch) const;

    // Event interpreter (interpreter.cpp).
    void stepChannel(int index, std::uint16_t framePosition);
    bool readEvents(int index, Channel& ch);
    void startNote(Channel& ch, int noteByte);
    void runCommand(int index, Channel& ch, std::uint8_t command);
    void selectVoice(Channel& ch, int slot) const;
    void setEnvelopeSet(Channel& ch, std::uint8_t selector) const;
    void setupSweep(Channel& ch, std::uint32_t count, std::int32_t delta) const;
    void setupVolumeEnvelope(Channel& ch);
    void endChannel(Channel& ch) const;

    // Stream access: reading past the song image marks an overrun, which ends the channel.
    int peek(const Channel& ch) const;
    std::uint8_t take(Channel& ch);
    std::uint16_t take16(Channel& ch);
    std::uint32_t take32(Channel& ch);

    const EngineTables& tables_ = EngineTables::get();
    const LoadedSong* song_ = nullptr;
    int rateIndex_ = 0;
    bool mono_ = false;
    int effect_ = 0;
    std::uint32_t tickUnitFrames_ = 16;
    std::uint32_t fadeInterval_ = 0;
    std::uint16_t framesPerTick_ = 0;
    std::uint16_t framePosition_ = 0;
    bool overrun_ = false;
    std::array<TempoChange, 8> tempoChanges_{};
    std::array<Channel, kChannelCount> channels_{};
    EffectUnits effects_;
};

}  // namespace synth
