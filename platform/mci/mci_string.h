#pragma once
// Reading command strings: "verb device [words...] [notify] [wait]", words separated by blanks,
// a word in double quotes may hold blanks. Keywords compare without regard to ASCII case.

#include "platform/mci/mci_device.h"

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::mci {

// Splits and lower-cases (quoted words keep their case). MCIERR_MISSING_COMMAND_STRING for an
// empty command, MCIERR_MISSING_DEVICE_NAME without a device, MCIERR_NO_CLOSING_QUOTE.
std::expected<StringCommand, MciError> parseStringCommand(std::string_view text);

// Whether `words` begins with the blank-separated keywords of `phrase` ("number of tracks").
bool startsWith(std::span<const std::string> words, std::string_view phrase);
std::size_t phraseLength(std::string_view phrase);

// A decimal number 0..4294967295; nullopt for anything else.
std::optional<std::uint32_t> parseUnsigned(std::string_view text);

// "true" / "false".
inline std::string boolAnswer(bool b) { return b ? "true" : "false"; }

}  // namespace platform::mci
