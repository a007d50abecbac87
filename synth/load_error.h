#pragma once
// Why a song or voice could not be loaded: the message the player shows, and where in the file
// the fault was found (for developers).

#include <cstddef>
#include <string>

namespace synth {

inline constexpr const char* kFormatErrorMessage = "Not FM data: Format Error!";
inline constexpr const char* kNoMemoryMessage = "Malloc Error: No memory.";

struct LoadError {
    std::string message;     // the box text, e.g. "Not FM data: Format Error!"
    std::size_t offset = 0;  // byte offset of the fault in the file, 0 when none applies
    std::string detail;      // English, for logs and tests
};

}  // namespace synth
