#pragma once
// Loading a song: the song file read whole and checked, and every voice it names found in the
// voice folders, read and put into its voice slot.

#include "synth/load_error.h"
#include "synth/song_file.h"
#include "synth/voice.h"

#include <array>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace synth {

inline constexpr int kVoiceSlots = 256;

struct LoadedSong {
    SongImage song;
    std::array<std::shared_ptr<const Voice>, kVoiceSlots> voices;  // empty slot: none

    // The document viewer's title line: "Title : " and the title (CP932), or "Title : None".
    std::string titleLine() const;
};

// Checks a song image: magic, header, the channel offset table, the voice table and its
// entries, and the title all lie inside the file. Refuses with "Not FM data: Format Error!".
std::expected<SongImage, LoadError> parseSong(std::vector<std::uint8_t> bytes);

// The voice file for `voiceName` in the folders named by the two patterns (paths whose last
// part may hold the wild cards * and ?, matched ignoring case to the folder names as they read,
// whichever code names them; a part in bytes that are no text is matched by its bytes): every
// matching folder (not read-only) is tried in name order, "." and ".." included when the pattern
// matches them.
// A three-letter extension of the name (CP932) is dropped, the name is cut at 8 bytes and ".kvv"
// is looked up ignoring case: in each folder a file of those bytes, else of their UTF-8 form.
// Names that hold a path separator are never looked up.
std::optional<std::filesystem::path> findVoiceFile(std::string_view voiceName, std::string_view pattern1,
                                                   std::string_view pattern2);

// load_song: the song file and all its voices. Errors carry the player's messages:
// "%s is not found." (song), "Not FM data: Format Error!", "Malloc Error: No memory.",
// "%s is not found.\nPlease Check PCM data Directory." (voice).
// `songRead`, when given, is told of the song image once it is read and checked, before the
// voices are looked for.
std::expected<LoadedSong, LoadError> load_song(const std::filesystem::path& songPath, std::string_view pattern1,
                                               std::string_view pattern2,
                                               const std::function<void(const SongImage&)>& songRead = {});

}  // namespace synth
