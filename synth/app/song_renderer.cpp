/*
 * Keeps the loaded song and its engine in step. load() and free() both replace the engine before
 * the old song is dropped, and start() refuses until a song is loaded.
 */
#include "synth/app/song_renderer.h"

#include "synth/song_loader.h"

namespace synth::app {

std::expected<void, std::string> EngineRenderer::load(const std::filesystem::path& song, std::string_view pattern1,
                                                      std::string_view pattern2) {
    free();
    auto loaded = load_song(song, pattern1, pattern2, onSongRead);
    if (!loaded) return std::unexpected(loaded.error().message);
    song_ = std::make_unique<LoadedSong>(std::move(*loaded));
    return {};
}

std::expected<void, std::string> EngineRenderer::start(const EngineSetup& setup) {
    // When no song is loaded, as after a failed load or after free(), start() returns the format
    // error text.
    if (!song_) return std::unexpected(std::string(kFormatErrorMessage));
    return engine_->start(*song_, setup);
}

void EngineRenderer::free() {
    // A fresh engine holds no pointer into the song being freed.
    engine_ = std::make_unique<Engine>();
    song_.reset();
}

}  // namespace synth::app
