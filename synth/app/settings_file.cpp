#include "synth/app/settings_file.h"

#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace synth::app {

PlayerSettings loadSettingsFile(const std::filesystem::path& path, std::string_view programFolder) {
    // Without blocking: a FIFO with no writer would hold the start in open() for good.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return PlayerSettings::defaults(programFolder);
    std::array<std::uint8_t, PlayerSettings::kSize> block{};
    std::size_t got = 0;
    bool readable = true;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) readable = false;
    while (readable && got < block.size()) {
        const ssize_t n = ::read(fd, block.data() + got, block.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readable = false;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!readable) return PlayerSettings::defaults(programFolder);
    return PlayerSettings::fromBytes(std::span<const std::uint8_t>(block.data(), got), programFolder);
}

std::expected<void, std::string> saveSettingsFile(const std::filesystem::path& path, const PlayerSettings& settings) {
    const auto block = settings.toBytes();
    if (auto written = platform::files::writeFileAtomic(path, block.data(), block.size()); !written)
        return std::unexpected("Can not open " + path.string() + "!");
    return {};
}

}  // namespace synth::app
