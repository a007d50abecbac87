#pragma once
// The window-position file "TONEK96.POS": five lines "MANHPOS=", "MANVPOS=", "VIWHPOS=",
// "VIWVPOS=", "VIWSIZE=", each followed by a decimal integer.

#include "platform/files/files.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace jukebox {

inline constexpr std::string_view kPositionFileName = "TONEK96.POS";
// A position of this value means "none saved".
inline constexpr int kNoPosition = -999;
// Shown by the play-list window after it saved its position (UTF-8).
inline constexpr std::string_view kPositionsSavedMessage = "ウィンドウ位置情報を保存しました";

struct WindowPositions {
    int MANHPOS = 0;    // main window left, pixels
    int MANVPOS = 0;    // main window top
    int VIWHPOS = 200;  // play-list window left
    int VIWVPOS = 100;  // play-list window top
    int VIWSIZE = 0;    // play-list width scroll bar position, 0..600
    bool operator==(const WindowPositions&) const = default;
};

// Applies the file's lines to `positions` (the built-in values stay for missing lines): a line
// holding a key text anywhere gives that key the number in its bytes 9..263; a number that does
// not convert gives kNoPosition (0 for VIWSIZE). A later line for the same key wins.
void applyPositionText(std::string_view bytes, WindowPositions& positions);
std::string positionText(const WindowPositions& positions);

std::filesystem::path positionFilePath(const std::filesystem::path& folder);
// nullopt when the file does not exist; an unreadable file is an error.
std::expected<std::optional<WindowPositions>, platform::files::FileError>
readPositions(const std::filesystem::path& file);
// SavePositions: rewrites the file atomically.
std::expected<void, platform::files::FileError> savePositions(const std::filesystem::path& file,
                                                              const WindowPositions& positions);

}  // namespace jukebox
