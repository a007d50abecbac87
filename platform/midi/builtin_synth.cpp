#include "platform/midi/builtin_synth.h"

#include "platform/audio/output_stream.h"
#include "platform/text/cp932.h"

#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace platform::midi {

namespace {

namespace audio = platform::audio;

constexpr int kSampleRate = 44100;
// FluidSynth's default gain (0.2) leaves a General MIDI song far below full scale; 0.5 keeps
// a dense GM arrangement of TimGM6mb below clipping.
constexpr float kGain = 0.5f;

std::mutex gSettingsMutex;
std::filesystem::path gSoundFontSetting;  // guarded by gSettingsMutex
std::atomic<std::uint32_t> gVolume{0xFFFFFFFFu};

void quietLog(int level, const char* message, void*) {
    if (level <= FLUID_ERR)
        std::fprintf(stderr, "fluidsynth: %s\n", message);
}

// The process-wide synthesiser. Its methods are called with `mutex` held except render(),
// which runs on the audio thread and touches only FluidSynth's renderer and the volume.
class Engine {
public:
    ~Engine() {
        if (stream_) {
            stream_->stop();
            (void)stream_->close();
        }
        if (synth_)
            delete_fluid_synth(synth_);
        if (settings_)
            delete_fluid_settings(settings_);
    }

    std::mutex mutex;

    // Creates FluidSynth and loads `soundFont` unless that SoundFont is loaded already.
    std::expected<void, MidiError> prepare(const std::filesystem::path& soundFont) {
        if (!synth_) {
            fluid_set_log_function(FLUID_PANIC, quietLog, nullptr);
            fluid_set_log_function(FLUID_ERR, quietLog, nullptr);
            fluid_set_log_function(FLUID_WARN, quietLog, nullptr);
            fluid_set_log_function(FLUID_INFO, quietLog, nullptr);
            fluid_set_log_function(FLUID_DBG, quietLog, nullptr);
            settings_ = new_fluid_settings();
            if (!settings_)
                return fail("FluidSynth settings cannot be created");
            fluid_settings_setnum(settings_, "synth.sample-rate", kSampleRate);
            fluid_settings_setnum(settings_, "synth.gain", kGain);
            fluid_settings_setint(settings_, "synth.threadsafe-api", 1);
            synth_ = new_fluid_synth(settings_);
            if (!synth_)
                return fail("FluidSynth cannot be created");
        }
        if (fontId_ >= 0 && loadedFont_ == soundFont)
            return {};
        if (opens_ > 0)
            return {};  // a new SoundFont waits until every handle is closed
        std::error_code ec;
        if (!std::filesystem::is_regular_file(soundFont, ec))
            return fail("SoundFont not found: " + text::pathForDisplay(soundFont));
        const int id = fluid_synth_sfload(synth_, soundFont.c_str(), 1);
        if (id == FLUID_FAILED)
            return fail("SoundFont cannot be loaded: " + text::pathForDisplay(soundFont));
        if (fontId_ >= 0)
            fluid_synth_sfunload(synth_, static_cast<unsigned>(fontId_), 1);
        fontId_ = id;
        loadedFont_ = soundFont;
        return {};
    }

    std::expected<void, MidiError> acquire() {
        if (opens_ == 0) {
            audio::PcmFormat format{kSampleRate, 2, 16};
            auto stream = audio::openOutputStream(audio::OutputTarget::defaultDevice(), format,
                                                  [this](std::span<std::uint8_t> out) { return render(out); });
            if (!stream)
                return fail("audio output cannot be opened: " + stream.error().message);
            if (auto started = (*stream)->start(); !started)
                return fail("audio output cannot be started: " + started.error().message);
            stream_ = std::move(*stream);
        }
        ++opens_;
        return {};
    }

    void release() {
        if (opens_ == 0)
            return;
        if (--opens_ == 0) {
            if (stream_) {
                stream_->stop();
                (void)stream_->close();
                stream_.reset();
            }
            silence();
        }
    }

    void shortMessage(std::span<const std::uint8_t> m) {
        const int channel = m[0] & 0x0F;
        const int d1 = m.size() > 1 ? m[1] : 0;
        const int d2 = m.size() > 2 ? m[2] : 0;
        switch (m[0] & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth_, channel, d1); break;
        case 0x90:
            if (d2 == 0)
                fluid_synth_noteoff(synth_, channel, d1);
            else
                fluid_synth_noteon(synth_, channel, d1, d2);
            break;
        case 0xA0: fluid_synth_key_pressure(synth_, channel, d1, d2); break;
        case 0xB0: fluid_synth_cc(synth_, channel, d1, d2); break;
        case 0xC0: fluid_synth_program_change(synth_, channel, d1); break;
        case 0xD0: fluid_synth_channel_pressure(synth_, channel, d1); break;
        case 0xE0: fluid_synth_pitch_bend(synth_, channel, d1 | (d2 << 7)); break;
        default: break;
        }
    }

    void sysex(std::span<const std::uint8_t> m) {
        // FluidSynth takes the bytes between F0 and F7; GM System On and GS Reset reset it.
        if (m.size() <= 2)
            return;
        int handled = 0;
        fluid_synth_sysex(synth_, reinterpret_cast<const char*>(m.data() + 1), static_cast<int>(m.size() - 2),
                          nullptr, nullptr, &handled, 0);
    }

    // Audio thread: renders interleaved 16-bit stereo and applies the device volume.
    std::size_t render(std::span<std::uint8_t> out) {
        const int frames = static_cast<int>(out.size() / 4);
        auto* samples = reinterpret_cast<std::int16_t*>(out.data());
        fluid_synth_write_s16(synth_, frames, samples, 0, 2, samples, 1, 2);
        const std::uint32_t volume = gVolume.load(std::memory_order_relaxed);
        if (volume != 0xFFFFFFFFu) {
            const std::int32_t left = static_cast<std::int32_t>(volume & 0xFFFF);
            const std::int32_t right = static_cast<std::int32_t>(volume >> 16);
            for (int i = 0; i < frames; ++i) {
                samples[2 * i] = static_cast<std::int16_t>(samples[2 * i] * left / 0xFFFF);
                samples[2 * i + 1] = static_cast<std::int16_t>(samples[2 * i + 1] * right / 0xFFFF);
            }
        }
        return static_cast<std::size_t>(frames);
    }

private:
    // Nothing of a play may sound at the next open: voices, reverb and chorus tails go, and the
    // synthesiser starts the next open as a freshly reset device. FluidSynth applies these in its
    // renderer, so a short block is rendered and dropped here, with no stream running.
    void silence() {
        fluid_synth_system_reset(synth_);
        fluid_synth_all_sounds_off(synth_, -1);
        std::int16_t scratch[2 * 4096];
        fluid_synth_write_s16(synth_, 4096, scratch, 0, 2, scratch, 1, 2);
        fluid_synth_all_sounds_off(synth_, -1);
        fluid_synth_system_reset(synth_);
    }

    static std::unexpected<MidiError> fail(std::string message) {
        return std::unexpected(MidiError{MidiError::Kind::Unavailable, std::move(message)});
    }

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    int fontId_ = -1;
    std::filesystem::path loadedFont_;
    int opens_ = 0;
    audio::OutputStreamPtr stream_;
};

Engine& engine() {
    static Engine instance;
    return instance;
}

class SynthOut final : public MidiOut {
public:
    ~SynthOut() override {
        std::lock_guard lock(engine().mutex);
        engine().release();
    }
    std::string name() const override { return kBuiltInSynthName; }

protected:
    // FluidSynth's API is thread-safe and hands events to its renderer through its own queue.
    void sendShort(std::span<const std::uint8_t> message) override { engine().shortMessage(message); }
    void sendLong(std::span<const std::uint8_t> sysex) override { engine().sysex(sysex); }
};

}  // namespace

std::filesystem::path defaultSoundFontPath() {
    return "/usr/share/sounds/sf2/TimGM6mb.sf2";
}

std::filesystem::path soundFontPath() {
    {
        std::lock_guard lock(gSettingsMutex);
        if (!gSoundFontSetting.empty())
            return gSoundFontSetting;
    }
    if (const char* env = std::getenv("SUITE_SOUNDFONT"); env && *env)
        return env;
    return defaultSoundFontPath();
}

void setSoundFontPath(const std::filesystem::path& path) {
    std::lock_guard lock(gSettingsMutex);
    gSoundFontSetting = path;
}

std::expected<std::unique_ptr<MidiOut>, MidiError> openBuiltInSynth() {
    const std::filesystem::path font = soundFontPath();
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    if (auto ready = e.prepare(font); !ready)
        return std::unexpected(ready.error());
    if (auto acquired = e.acquire(); !acquired)
        return std::unexpected(acquired.error());
    return std::make_unique<SynthOut>();
}

std::uint32_t builtInSynthVolume() {
    return gVolume.load();
}

void setBuiltInSynthVolume(std::uint32_t volume) {
    gVolume.store(volume);
}

}  // namespace platform::midi
