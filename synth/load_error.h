#pragma once
// Why a song or voice could not be loaded: the message the player shows, and where in the file
// the fault was found (for developers).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>

namespace synth {

inline constexpr const char* kFormatErrorMessage = "Not FM data: Format Error!";
inline constexpr const char* kNoMemoryMessage = "Malloc Error: No memory.";

struct LoadError {
    std::string message;     // the box text, e.g. "Not FM data: Format Error!"
    std::size_t offset = 0;  // byte offset of the fault in the file, 0 when none applies
    std::string detail;      // English, for logs and tests
};

inline std::unexpected<LoadError> formatError(std::size_t offset, std::string detail) {
    return std::unexpected(LoadError{kFormatErrorMessage, offset, std::move(detail)});
}

// A little-endian 16-bit field; the caller has checked that both bytes are inside.
inline std::uint16_t u16At(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace synth
