#pragma once
// The MML compiler: turns an MML text into a song (".FM") and logs its progress, warnings and
// errors into the player's message buffer.
//
// compileMml works on bytes held in memory and returns the song; compile_mml is the player's
// entry, reading the MML file and the voice-definition file and writing the song beside the
// MML file. One compilation at a time per compiler object; all state is set up again per call.

#include "synth/message_buffer.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace synth::mml {

using Bytes = std::vector<std::uint8_t>;

// Why the voice-definition text could not be had: error 1 (File not found) or 0 (Out of Memory).
enum class SourceFailure { NotFound, TooLarge };

// Supplies the voice-definition text; asked at most once, only when a part uses a voice that no
// V line defines.
using VoiceDefinitionSource = std::function<std::expected<Bytes, SourceFailure>()>;

// Compiles `mml` (the file's bytes, CP932). Logs everything after the banner line, which the
// caller writes ("KVX Music Macro Language Compiler .. <path>\n\n"). Returns the song, or none
// after an error has been logged.
std::optional<Bytes> compileMml(std::span<const std::uint8_t> mml, const VoiceDefinitionSource& voiceDefinitions,
                                MessageBuffer& log);

// The path up to (not including) its last '.', followed by `extension`; a path whose last
// component has no '.' gets the extension appended.
std::string replace_extension(std::string_view path, std::string_view extension);

// Where the song of `mmlPath` is written: an existing file whose name matches the ".FM" name
// ignoring case, else the ".FM" name itself.
std::filesystem::path songPathFor(std::string_view mmlPath);

// The player's entry: reads the MML file (its extension replaced by ".MML", found ignoring case),
// compiles it, reads the voice-definition file (extension ".CFG") only when needed, and writes
// the song (songPathFor) atomically. 0 when the song has been written, 1 after an error has been
// logged; a failed run leaves an older song file untouched.
int compile_mml(std::string_view mmlPath, std::string_view voiceDefinitionPath, MessageBuffer& msgbuf);

}  // namespace synth::mml
