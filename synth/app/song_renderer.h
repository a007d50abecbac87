#pragma once
// What the wave output and the WAVE writer need of the engine: load a song with its voices,
// start (or restart) it, render blocks, set the fade, free it. The engine renderer is the real
// one; tests script their own.

#include "synth/effects.h"
#include "synth/engine.h"
#include "synth/song_file.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace synth::app {

using WorkArea = std::span<std::int16_t, kWorkSamples>;

class SongRenderer {
public:
    virtual ~SongRenderer() = default;
    // load_song: the failure is the loader's message box text.
    virtual std::expected<void, std::string> load(const std::filesystem::path& song, std::string_view pattern1,
                                                  std::string_view pattern2) = 0;
    // engine_init for the loaded song (also the restart of "repeat one"); a refusal is a box text.
    virtual std::expected<void, std::string> start(const EngineSetup& setup) = 0;
    // engine_render: -1 once every channel has ended, else the smallest loop-pass count. The block
    // is the first channels x 2048 samples of `work`.
    virtual int render(WorkArea work) = 0;
    // Ticks per fade step; 0 no fade.
    virtual void setFadeInterval(std::uint32_t ticks) = 0;
    // free_song: the song image and its voices.
    virtual void free() = 0;
    // "Title : ..." of the loaded song (CP932), or empty when none is loaded.
    virtual std::string titleLine() const = 0;

    // Told by load() of the song image once it is read, before its voices are.
    std::function<void(const SongImage&)> onSongRead;
};

// The synthesis engine on a song loaded from disk.
class EngineRenderer final : public SongRenderer {
public:
    std::expected<void, std::string> load(const std::filesystem::path& song, std::string_view pattern1,
                                          std::string_view pattern2) override;
    std::expected<void, std::string> start(const EngineSetup& setup) override;
    int render(WorkArea work) override { return engine_->render(work); }
    void setFadeInterval(std::uint32_t ticks) override { engine_->setFadeInterval(ticks); }
    void free() override;
    std::string titleLine() const override { return song_ ? song_->titleLine() : std::string(); }

private:
    std::unique_ptr<LoadedSong> song_;
    std::unique_ptr<Engine> engine_ = std::make_unique<Engine>();
};

// Fade interval for a fade speed (0 fast, 1 normal, 2 slow): ticks per fade step.
constexpr std::uint32_t fadeIntervalFor(int fadeSpeed) {
    return fadeSpeed == 2 ? 40u : fadeSpeed == 1 ? 20u : 4u;
}

}  // namespace synth::app
