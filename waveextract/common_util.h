#pragma once
// Common routines of the wave extractor: texts, numbers, byte buffers, waiting, and the
// path and file routines that live beside them. Comparisons here are exact unless a routine
// says otherwise. Texts are UTF-8; "characters" are code points.

#include "platform/files/files.h"
#include "waveextract/path_util.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace waveextract::CommonUtil {

using platform::files::FileError;

// --- texts and numbers ---

// The text without trailing blanks, full-width blanks (U+3000), NULs and tabs.
std::string TrimAll(std::string_view text);

// The text without leading and trailing blanks and tabs.
std::string Trim(std::string_view text);

// Both texts, trimmed by TrimAll and ASCII lower-cased, are equal.
bool SameText(std::string_view a, std::string_view b);

// The values joined by "," ("1200,900,6000,4500").
std::string JoinComma(std::span<const std::int64_t> values);
std::string JoinComma(std::span<const std::string> values);
inline std::string JoinComma(std::initializer_list<std::int64_t> values) {
    return JoinComma(std::span<const std::int64_t>(values.begin(), values.size()));
}

// The parts of `text` between commas go, in order, into the given variables (at most eight;
// a null pointer stands for a left-out variable). A part without a variable is dropped; a
// variable without a part keeps its value. An empty text has no parts.
void SplitComma(std::string_view text, std::initializer_list<std::string*> variables);

// Two hexadecimal digits at a time become one byte (CP932 code); a last single digit counts
// alone; a pair that does not start with a hexadecimal digit gives the byte 0.
std::string HexToText(std::string_view hex);

// The larger of two values; `b` when they are equal.
constexpr std::int16_t MaxInt(std::int16_t a, std::int16_t b) { return a > b ? a : b; }
// Low 16 bits, 0..65535.
constexpr std::int32_t LowWord(std::int32_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & 0xFFFFu); }
// value / 65536 truncated toward zero, plus 65536 when that is negative.
constexpr std::int32_t HighWord(std::int32_t value) {
    std::int32_t q = value / 65536;
    return q < 0 ? q + 65536 : q;
}

// The main window's caption: `title`, then " - " and the file's name part when `file` is not empty.
std::string SetCaption(std::string_view title, std::string_view file, PathStyle style = PathStyle::Native);

// --- byte buffers ---

inline std::vector<std::uint8_t> ZeroBytes(std::size_t n) { return std::vector<std::uint8_t>(n, 0); }

// Copy element i of `source` to element i of `target` for every index of the target (ByDest)
// or of the source (BySource). False, and nothing copied, when the other array is too short.
bool CopyBytesByDest(std::span<std::uint8_t> target, std::span<const std::uint8_t> source);
bool CopyBytesBySource(std::span<std::uint8_t> target, std::span<const std::uint8_t> source);
// `count` bytes from source[sourceStart...] to target[targetStart...]; false, and nothing
// copied, when either range does not lie inside its array.
bool CopyBytesRange(std::span<std::uint8_t> target, std::span<const std::uint8_t> source,
                    std::size_t targetStart, std::size_t sourceStart, std::size_t count);

// --- waiting ---

// Seconds since local midnight, as the clock the wait reads.
float SecondsSinceMidnight();

// Returns when `seconds` have passed on `clock` (seconds since midnight; a reading below the
// start means midnight passed), calling `pumpMessages` between readings.
void WaitSeconds(float seconds, const std::function<float()>& clock, const std::function<void()>& pumpMessages);

// --- path routines of the common module ---

// The path with a separator appended when it does not end in one. Windows style keeps a drive
// root "X:\" as it is (it already ends in one); an empty text gives a lone separator.
std::string AddBackslash(std::string_view path, PathStyle style = PathStyle::Windows);

// The path without its trailing separator. Windows style keeps texts of fewer than 4
// characters ("C:\"); native style keeps the root "/".
std::string StripBackslash(std::string_view path, PathStyle style = PathStyle::Windows);

// A path for a narrow place: up to 50 characters only lower-cased; longer ones cut to the head
// up to the first separator, "..." and a tail that starts at a separator, lower-cased.
std::string ShortenPath(std::string_view path, PathStyle style = PathStyle::Windows);

// --- files (native paths) ---

// Bytes per piece of CopyFileBytes.
inline constexpr std::int64_t kCopyPieceBytes = 19200;

// Copies `count` bytes from the current position of `fromFd` to that of `toFd`, in pieces of
// kCopyPieceBytes while more than that remain (each such piece takes its size off `count`),
// then the rest as one piece. Bytes past the end of the source are written as zeros.
std::expected<void, FileError> CopyFileBytes(int fromFd, int toFd, std::int64_t& count);

// Replaces `target` with a copy of `source` (written beside the target and renamed over it).
// Refuses a target that is the source itself, which would otherwise be lost.
std::expected<void, FileError> CopyFileOver(std::string_view source, std::string_view target);

}  // namespace waveextract::CommonUtil
