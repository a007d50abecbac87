#include "synth/app/settings_file.h"

#include "platform/files/files.h"

#include <array>
#include <cstdint>
#include <fstream>

namespace synth::app {

PlayerSettings loadSettingsFile(const std::filesystem::path& path, std::string_view programFolder) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return PlayerSettings::defaults(programFolder);
    std::array<std::uint8_t, PlayerSettings::kSize> block{};
    in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    return PlayerSettings::fromBytes(std::span<const std::uint8_t>(block.data(), got), programFolder);
}

std::expected<void, std::string> saveSettingsFile(const std::filesystem::path& path, const PlayerSettings& settings) {
    const auto block = settings.toBytes();
    if (auto written = platform::files::writeFileAtomic(path, block.data(), block.size()); !written)
        return std::unexpected("Can not open " + path.string() + "!");
    return {};
}

}  // namespace synth::app
