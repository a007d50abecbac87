/*
 * Reads and writes the settings block as a whole file. Loading takes at most kSize bytes from the
 * head of the file and falls back to the defaults. Saving writes toBytes() atomically and turns a
 * write error into a SaveFailure.
 */
#include "synth/app/settings_file.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"

#include <cstdint>
#include <span>

namespace synth::app {

PlayerSettings loadSettingsFile(const std::filesystem::path& path, std::string_view programFolder) {
    // A missing, unreadable or special file (a folder, a FIFO) leaves the defaults.
    const auto block = platform::files::readFileHead(path, PlayerSettings::kSize);
    if (!block) return PlayerSettings::defaults(programFolder);
    return PlayerSettings::fromBytes(std::span<const std::uint8_t>(block->data(), block->size()), programFolder);
}

std::expected<void, SaveFailure> saveSettingsFile(const std::filesystem::path& path, const PlayerSettings& settings) {
    const auto block = settings.toBytes();
    // The box text names the path in its display form, and the system's message goes into cause.
    if (auto written = platform::files::writeFileAtomic(path, block.data(), block.size()); !written)
        return std::unexpected(
            SaveFailure{"Can not open " + platform::text::pathForDisplay(path.native()) + "!", written.error().message});
    return {};
}

}  // namespace synth::app
