#pragma once
// The song part file (.QOR): an 8-byte header ("QOR\0", u16 version, u16 line count), the
// settings block at offset 8 and the line records after it, little-endian.
//
//   version 24 (written): 22-byte settings, 128-byte lines from offset 30
//   version 20:           18-byte settings, 28-byte lines from offset 26
//   version 10:           16-byte settings, 26-byte lines from offset 24
//   any other version word is read as version 24.
//
// Reading treats the file as hostile: a wrong magic, a count above 3000 or fewer bytes than the
// stated version needs refuses the file; field values that could later divide by zero, index a
// table out of range or reach a MIDI data byte above 127 are repaired (RepairSongSettings,
// RepairLine). Writing goes through a temporary file and a rename, so a failed save keeps the
// old file.

#include "composer/document/line_record.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

inline constexpr std::uint16_t kSongFileVersion = 24;   // the version written
inline constexpr std::size_t kSongHeaderBytes = 8;
inline constexpr std::size_t kSongSettingsOffset = 8;
inline constexpr std::size_t kSongLinesOffset = 30;
// Largest file read: far above a full song (384,030 bytes) yet no huge allocation.
inline constexpr std::size_t kMaxSongFileBytes = std::size_t{4} << 20;

// Texts the composer shows (UTF-8); the ones that name a file follow the path and a newline.
inline constexpr std::string_view kMessageOutOfMemory = "メモリーが確保できません！";
inline constexpr std::string_view kMessageWrongVersion = "バージョンが違います。";
inline constexpr std::string_view kMessageSaveFailed = "保存が正常にできませんでした。";
inline constexpr std::string_view kMessageNoFile = "ファイルがありません。";
inline constexpr std::string_view kMessageNotSongFile = "キルネのデータファイルではありません。";

struct SongFileError {
    enum class Kind {
        NotFound,      // no such file
        CannotRead,    // the file exists but cannot be read
        NotSongFile,   // wrong magic
        WrongVersion,  // count above 3000, or too few bytes for the stated version
        OutOfMemory,
        CannotCreate,  // save or patch: the file is read-only, or the folder refuses a new file
        WriteFailed,   // save or patch: a write, flush, close or rename failed
        BadCode,       // patch: a key or time-signature code out of range
    };
    Kind kind = Kind::CannotRead;
    std::size_t offset = 0;  // byte offset where reading ran out or failed, 0 when none applies
    std::string message;     // what the user is shown: "<path>\n<text>", or the text alone
    std::string detail;      // English, for logs
};

struct SongFileContents {
    std::uint16_t version = kSongFileVersion;  // the version word as the file holds it
    SongSettings settings{};
    std::vector<LineRecord> lines;            // exactly the file's count of lines
    int repairs = 0;                          // fields repaired on load (0 for a sound file)
};

// Parses a whole file image. `path` only goes into the messages.
std::expected<SongFileContents, SongFileError> ParseSongFile(std::span<const std::uint8_t> bytes,
                                                             const std::filesystem::path& path);

// Reads a song part file; needs read access only.
std::expected<SongFileContents, SongFileError> ReadSongFile(const std::filesystem::path& path);

// The version-24 image of a song: 30 + 128 x lines.size() bytes.
std::vector<std::uint8_t> EncodeSongFile(const SongSettings& settings, std::span<const LineRecord> lines);

// Writes a version-24 file through a temporary file and a rename. A read-only file is not
// replaced. At most 3000 lines.
std::expected<void, SongFileError> WriteSongFile(const std::filesystem::path& path, const SongSettings& settings,
                                                 std::span<const LineRecord> lines);

// Rewrite the key-signature (file offset 12) or time-signature code (offset 10) of a closed song
// part of any version, leaving every other byte as it was.
std::expected<void, SongFileError> PatchSongKeySignature(const std::filesystem::path& path, std::uint16_t code);
std::expected<void, SongFileError> PatchSongTimeSignature(const std::filesystem::path& path, std::uint16_t code);

// Repairs of values read from a file; each returns the number of fields changed.
//   settings: tempo 0 -> 120, below 10 -> 10, above 250 -> 250; time code above 7 -> 5 (4/4);
//     key code above 14 -> 0 (none); song kind above 1 -> 1 (melody); byte values above 127
//     -> 127; gate time above 100 -> 100; pitch bend into -8192..8191. Reserved bytes stay.
//   line (tempoForZero is used for a line tempo of 0; the song's settings tempo):
//     tempo 0 -> tempoForZero, above 250 -> 250; kind 0 or 15 -> bar line (13) without dots or
//     tie; dots value 3 -> none; tuplet kind 1, 2 or 8..15 -> no tuplet (kind and position 0),
//     a position without a tuplet kind -> 0; tie value 3 -> no tie; note count -> the number
//     of note bits set; byte values above 127 -> 127; gate time above 100 -> 100; pitch bend
//     into -8192..8191; a curve type above 4 or a curve with a non-finite coefficient -> no
//     curve (type 0); a curve's update interval into 10..50 ms.
int RepairSongSettings(SongSettings& settings);
int RepairLine(LineRecord& line, std::uint16_t tempoForZero);

}  // namespace qor
