/*
 * Finds a named sound in the composer's data folder and plays or stops it on the process-wide
 * system sound player.
 */
#include "composer/voice/program_sounds.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"

namespace qor {

std::optional<std::filesystem::path> FindProgramSound(std::string_view name) {
    // Names that could reach outside the data folder, or that carry a NUL, are refused before any
    // lookup.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    return platform::files::findProgramData("qor", name);
}

std::expected<void, platform::audio::AudioError> PlayProgramSound(std::string_view name,
                                                                   platform::audio::PlayMode mode) {
    auto& player = platform::audio::systemSoundPlayer();
    const auto path = FindProgramSound(name);
    if (!path) {
        // Stopping even when the file is missing keeps an earlier sound from running on after a
        // failed play.
        player.stop();
        const std::string folder = platform::text::pathForDisplay(platform::files::programDataDir("qor"));
        return std::unexpected(platform::audio::AudioError{platform::audio::AudioError::Kind::Io,
                                                           "sound " + std::string(name) + " is not in " + folder});
    }
    return player.play(*path, mode);
}

void StopProgramSound() { platform::audio::systemSoundPlayer().stop(); }

}  // namespace qor
