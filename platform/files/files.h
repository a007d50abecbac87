#pragma once
// Whole-file reads, atomic whole-file writes, case-insensitive name lookup and the folders
// where a program keeps per-user settings and finds its read-only data.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

namespace fs = std::filesystem;

struct FileError {
    enum class Kind { NotFound, AccessDenied, TooLarge, NotAFile, Io };
    Kind kind = Kind::Io;
    int errnum = 0;          // errno of the failing call, 0 when none applies
    std::string message;     // English, with the path, for logs and developer dialogs
};

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file. Files larger than maxBytes are refused (TooLarge) without reading,
// so a hostile size never becomes a huge allocation.
std::expected<Bytes, FileError> readWholeFile(const fs::path& path,
                                              std::size_t maxBytes = std::size_t{256} << 20);

// Writes `data` to a temporary file in the same folder, checks every write, flush (fsync)
// and close, then renames it over `path`. On failure the old file is untouched and the
// temporary file is removed.
std::expected<void, FileError> writeFileAtomic(const fs::path& path, const void* data, std::size_t size);
inline std::expected<void, FileError> writeFileAtomic(const fs::path& path, std::string_view data) {
    return writeFileAtomic(path, data.data(), data.size());
}
inline std::expected<void, FileError> writeFileAtomic(const fs::path& path, const Bytes& data) {
    return writeFileAtomic(path, data.data(), data.size());
}

// The entry of `folder` whose name equals `name` ignoring ASCII case; an exact match wins.
std::optional<fs::path> findCaseInsensitive(const fs::path& folder, std::string_view name);

// $XDG_CONFIG_HOME/<program> (default ~/.config/<program>), created when missing.
// SUITE_CONFIG_HOME overrides the base folder (tests use it).
fs::path settingsDir(std::string_view program);

// Read-only data of a program: $SUITE_DATA_DIR/<program> when set, else
// <executable folder>/../share/<program> (build tree and installed layout alike).
fs::path programDataDir(std::string_view program);

// A file in the program data folder found case-insensitively; nullopt when absent.
std::optional<fs::path> findProgramData(std::string_view program, std::string_view name);

}  // namespace platform::files
