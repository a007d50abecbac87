/*
 * Reads, writes and locates the window-position file. Parsing and writing walk the same key table,
 * so keys are written in the table's order and each key reaches its WindowPositions field through
 * a member pointer. readPositions hands the file's bytes to applyPositionText, and savePositions
 * writes what positionText builds.
 */
#include "jukebox/positions.h"

#include "jukebox/text_util.h"

namespace jukebox {
namespace {

struct PositionKey {
    std::string_view text;
    int WindowPositions::*member;
    // The value stored when the number does not convert: kNoPosition for the four positions, 0 for
    // the width setting.
    int whenBad;
};

const PositionKey kPositionKeys[] = {
    {"MANHPOS=", &WindowPositions::MANHPOS, kNoPosition},
    {"MANVPOS=", &WindowPositions::MANVPOS, kNoPosition},
    {"VIWHPOS=", &WindowPositions::VIWHPOS, kNoPosition},
    {"VIWVPOS=", &WindowPositions::VIWVPOS, kNoPosition},
    {"VIWSIZE=", &WindowPositions::VIWSIZE, 0},
};

// The value starts after an eight-character key and runs for at most 255 bytes.
constexpr std::size_t kValueStart = 8;
constexpr std::size_t kValueMax = 255;

}  // namespace

void applyPositionText(std::string_view bytes, WindowPositions& positions) {
    for (const std::string& line : splitTextLines(bytes)) {
        for (const PositionKey& k : kPositionKeys) {
            // The key may stand anywhere in the line, yet the value is always taken from byte 8
            // on, so " MANHPOS=5" yields "=5", not "5". A line holding two key texts sets both
            // keys.
            if (line.find(k.text) == std::string::npos) continue;
            std::string_view value =
                line.size() > kValueStart ? std::string_view(line).substr(kValueStart, kValueMax) : std::string_view();
            auto v = parseIntText(value);
            positions.*k.member = v ? *v : k.whenBad;
        }
    }
}

std::string positionText(const WindowPositions& positions) {
    std::string out;
    for (const PositionKey& k : kPositionKeys)
        out.append(k.text).append(std::to_string(positions.*k.member)).append("\r\n");
    return out;
}

std::filesystem::path positionFilePath(const std::filesystem::path& folder) {
    if (auto found = platform::files::findCaseInsensitive(folder, kPositionFileName)) return *found;
    return folder / kPositionFileName;
}

std::expected<std::optional<WindowPositions>, platform::files::FileError>
readPositions(const std::filesystem::path& file) {
    // readWholeFile is given a cap of 1 MiB for this file.
    auto bytes = platform::files::readWholeFile(file, std::size_t{1} << 20);
    if (!bytes) {
        // Only a missing file means "nothing saved" and gives an empty result; every other read
        // error is passed up.
        if (bytes.error().kind == platform::files::FileError::Kind::NotFound)
            return std::optional<WindowPositions>{};
        return std::unexpected(bytes.error());
    }
    WindowPositions p;
    applyPositionText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), p);
    return p;
}

std::expected<void, platform::files::FileError> savePositions(const std::filesystem::path& file,
                                                              const WindowPositions& positions) {
    return platform::files::writeFileAtomic(file, positionText(positions));
}

}  // namespace jukebox
