#pragma once
// The RCP converter: turns an RCP sequence file ("RCM-") into a format-1 Standard MIDI File and
// logs its progress, warnings and errors into the player's message buffer.
//
// convertRcp works on bytes held in memory and returns the MIDI file; rcp_to_mid is the
// player's entry, reading the RCP file and writing the MIDI file beside it. Window thread only;
// all state is set up again per call.
//
// Hostile input is bounded: an event budget (kEventBudget) and the whole-file buffer's
// capacity (FILE2::kWriteCapacity bytes of output) stop loops that would never end in time.

#include "synth/message_buffer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace synth::rcp {

using Bytes = std::vector<std::uint8_t>;

// Events one conversion may read, loop passes and replays counted (a real song reads a small
// fraction of it before its output reaches the buffer's capacity).
inline constexpr std::int64_t kEventBudget = 1'000'000;

enum class ViewerErase { Erase, Keep };
// Repaints the document viewer, which shows the message buffer; may be empty.
using ViewerRepaint = std::function<void(ViewerErase)>;

// Converts `rcp` (the file's bytes). Logs one "." per track (repainting the viewer without
// erasing after each) and the warnings and errors, after the banner that the caller writes.
// Returns the MIDI file, or none after an error has been logged.
std::optional<Bytes> convertRcp(std::span<const std::uint8_t> rcp, MessageBuffer& log,
                                const ViewerRepaint& repaint = {});

// Where the MIDI file of `rcpPath` goes: its extension replaced by ".mid".
std::filesystem::path midiPathFor(std::string_view rcpPath);

// The player's entry: logs the banner, reads the RCP file, converts it and writes the MIDI file
// (midiPathFor) through a temporary file, so that an older MIDI file is replaced only by a
// finished conversion. 0 when written (and `midiPath`, when given, names it), 1 after an error
// has been logged.
int rcp_to_mid(std::string_view rcpPath, MessageBuffer& msgbuf, const ViewerRepaint& repaint,
               std::filesystem::path* midiPath = nullptr);

}  // namespace synth::rcp
