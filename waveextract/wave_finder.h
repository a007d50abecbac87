#pragma once
// The search for RIFF WAVE data anywhere inside a file.
//
// A candidate is every "RIFF" tag in the file, in order. It is a find when the 34 bytes from
// the tag hold (little-endian): a RIFF size above 0 whose copy length (size + 8) fits in 32
// signed bits, "WAVE", "fmt ", a format chunk size above 0, a format tag 0..9 and a channel
// count 0..3. After a find the search goes on right behind those 34 bytes, so it also looks
// inside the data of the find; after a failed candidate, one byte behind the tag. A candidate
// whose 34 bytes do not lie wholly inside the file fails and ends the search.
//
// The outcome does not depend on how the file is cut into blocks. Tags are found 64 bytes at
// a time with SSE2 compares, and only a "RIFF" with "WAVE" 8 bytes behind it is tested
// further, so a file made of nothing but "RIFF" tags is searched about as fast as any other.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace waveextract {

inline constexpr std::size_t kWaveHeaderBytes = 34;  // 20-byte header + 14-byte format block

// Bytes read per block; any size from 1 on gives the same finds.
inline constexpr std::size_t kDefaultScanBlockBytes = std::size_t{256} << 10;

// The fields of a find, as read from its 34 bytes.
struct WaveHeader {
    std::int32_t ChunkSize = 0;
    std::int32_t FmtSize = 0;
    std::int16_t FormatType = 0;
    std::int16_t Channels = 0;
    std::int32_t SampleRate = 0;
    std::int32_t AvgBytesPerSec = 0;
    std::int16_t BlockAlign = 0;
    bool operator==(const WaveHeader&) const = default;
};

// Tests the 34 bytes at a candidate; nullopt when one of the tests fails.
std::optional<WaveHeader> TestWaveHeader(std::span<const std::uint8_t, kWaveHeaderBytes> bytes);

// Called for every find with its 0-based byte offset; answers false to end the search.
using FindHandler = std::function<bool(std::uint64_t offset, const WaveHeader& header)>;

struct ScanFailure {
    enum class Kind { CannotOpen, NotAFile, ReadFailed };
    Kind kind = Kind::ReadFailed;
    int errnum = 0;             // errno of the failing call
    std::uint64_t offset = 0;   // where a read failed
};

// Searches a file (opened without following it into a FIFO or device: such files are refused).
// Answers true when the whole file was searched, false when the handler ended the search.
// A file of more than a few blocks is read on a second thread a few blocks ahead of the search;
// a file of 64 MiB and more is searched in two to four parts at once, each read and searched on
// a thread of its own. The handler is called on the caller's thread, in file order, with the
// finds of one search from the start, in every case.
std::expected<bool, ScanFailure> FindWavesInFile(const std::string& path, const FindHandler& onFind,
                                                 std::size_t blockBytes = kDefaultScanBlockBytes);

// The same search over bytes in memory.
bool FindWavesInBytes(std::span<const std::uint8_t> data, const FindHandler& onFind);

}  // namespace waveextract
