#pragma once
// The wave extractor's table of finds, the scan that fills it and the extraction of a find
// into a WAVE file of its own.

#include "waveextract/wave_finder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace waveextract {

// One find. Field order and widths as the program has always kept them, except `Address`,
// which is 64-bit so that finds past 2 GiB into a file keep their true position.
struct FoundEntry {
    std::array<char, 4> ChunkID{'R', 'I', 'F', 'F'};
    std::int32_t ChunkSize = 0;
    std::array<char, 4> FormType{'W', 'A', 'V', 'E'};
    std::array<char, 4> FmtID{'f', 'm', 't', ' '};
    std::int32_t FmtSize = 0;
    std::string FileName;         // the file that holds the find, as the scan received it
    std::int32_t FileSize = 0;    // copy length: ChunkSize + 8
    std::int64_t Address = 0;     // position of the "RIFF" tag, the first byte of a file being 1
    std::int16_t FormatType = 0;
    std::int16_t Channels = 0;
    std::int32_t SampleRate = 0;
    std::int32_t AvgBytesPerSec = 0;
    std::int16_t BlockAlign = 0;
};

// "MONO" for one channel, "STEREO" for two, "ETC" for any other count.
std::string_view ChannelName(std::int16_t channels);

// The program's one table of finds, numbered from 1. It only grows until cleared.
class FoundTable {
public:
    static constexpr int kMaxEntries = 32767;  // the entry count is a 16-bit signed number

    int count() const { return static_cast<int>(entries_.size()); }
    bool full() const { return count() >= kMaxEntries; }
    // Entry `number` (1..count()), or nullptr.
    const FoundEntry* entry(int number) const;
    const std::vector<FoundEntry>& entries() const { return entries_; }

    // False, and nothing added, when the table is full.
    bool append(FoundEntry entry);
    void clear();

    // True the first time finds had to be left out since the last clear(): the user is told once.
    bool noteDroppedFinds();
    bool droppedFindsNoted() const { return droppedNoted_; }

private:
    std::vector<FoundEntry> entries_;
    bool droppedNoted_ = false;
};

struct ScanError {
    ScanFailure failure;
    std::string text() const;  // the error's text for the user
};

// What the user is told, once per table, when finds were left out of a full table.
inline constexpr std::string_view kFindsLeftOutText =
    "見つかったﾘｿｰｽが 32767 個を超えたため、それより後のﾘｿｰｽは一覧に入れていません。";

struct ScanOutcome {
    // The table's entry count after the scan (not the finds of this file); 0 when it failed.
    int entryCount = 0;
    std::optional<ScanError> error;
    // This scan met a find that no longer fit: finds behind the first 32767 were left out.
    // Set once per table.
    bool findsDropped = false;
};

// Scans `fileName` and appends an entry for every find. On a failure the finds appended
// before it stay in the table.
ScanOutcome ScanWaveData(FoundTable& table, const std::string& fileName,
                         std::size_t blockBytes = kDefaultScanBlockBytes);

// The messages and the question below name files as the file system names them (bytes) and
// show them as the user reads them (platform::text::pathForDisplay).

// The message shown for a failed scan: the error's text, a line break and the file name.
std::string ScanErrorMessage(const ScanError& error, std::string_view fileName);

struct ExtractError {
    enum class Kind {
        NoSuchEntry,        // the entry number is not in the table
        SourceUnavailable,  // the file of the find cannot be opened
        SameFile,           // the target is the file that holds the find
        TargetUnavailable,  // the target cannot be created or replaced
        ReadFailed,
        WriteFailed,
    };
    Kind kind = Kind::ReadFailed;
    int errnum = 0;
    std::string text() const;  // the error's text for the user
};

// How an extraction treats a find whose declared size runs past the end of its file.
enum class Padding {
    ZeroFill,    // the declared size, zeros for what the file does not hold
    SourceOnly,  // only what the file holds; the RIFF size and the size of the chunk that the
                 // file's end cuts are cut to match, so that the copy reads as a whole WAVE
};

// Writes the bytes of entry `number` (FileSize bytes from Address) to `target`, which it
// creates or replaces, bytes past the end of the source as `padding` says. The target is
// written beside itself and renamed into place, in pieces, so a failure keeps the old one.
std::expected<void, ExtractError> ExtractWave(const FoundTable& table, int number, const std::string& target,
                                              Padding padding = Padding::ZeroFill);

// The zero bytes a ZeroFill extraction of entry `number` writes past the end of its file; 0
// when the file holds the whole find or cannot be examined (the extraction then says why).
std::int64_t PaddingBytes(const FoundTable& table, int number);

// Padding from which a save asks before it writes the zeros: a find whose header claims far
// more than its file holds would otherwise fill a disk from a file of a few bytes.
inline constexpr std::int64_t kLargePaddingBytes = std::int64_t{1} << 20;

// The question a save asks before it writes `zeros` bytes past the end of `source`: Yes fills
// them with zeros, No saves what the file holds (Padding::SourceOnly).
std::string PaddingQuestion(std::string_view source, std::int64_t zeros);

// The message shown for a failed extraction: the error's text, a line break, the source,
// " -> " and the target.
std::string ExtractErrorMessage(const ExtractError& error, std::string_view source, std::string_view target);

}  // namespace waveextract
