#pragma once
// Text boxes' contents kept in files: CP932 on disk, UTF-8 in the program.

#include "platform/files/files.h"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace waveextract::DialogUtil {

inline constexpr std::size_t kMaxTextFileBytes = std::size_t{1} << 20;

// The whole file as text, one final line end taken off; files over kMaxTextFileBytes are refused.
std::expected<std::string, platform::files::FileError> ReadTextFile(std::string_view path);

// `text` as one line (CR LF at its end), replacing the file only once it is wholly written.
std::expected<void, platform::files::FileError> WriteTextFile(std::string_view path, std::string_view text);

}  // namespace waveextract::DialogUtil
