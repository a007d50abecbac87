/*
 * Implements the byte-held list: lineAt scans from an offset to the next line end, append grows
 * the buffer while keeping every offset within 32 bits, and BadLines folds runs of equal bad lines
 * by reading the previous line back from the text rather than storing copies.
 */
#include "jukebox/list_text.h"

#include <algorithm>
#include <cstring>

namespace jukebox {

ListText::ListText(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

ListText::ListText(std::string_view bytes) : bytes_(bytes.begin(), bytes.end()) {}

std::string_view ListText::lineAt(LineStart start) const {
    const std::string_view all = bytes();
    // An offset at or past the end gives an empty view, so an out-of-range start never reads
    // outside the buffer.
    if (start >= all.size()) return {};
    // memchr for each end in blocks: fast, and a file that holds only one kind of line end
    // is not searched to its end for the other kind.
    constexpr std::size_t kBlock = 256;
    const char* begin = all.data() + start;
    const char* const end = all.data() + all.size();
    for (const char* p = begin; p < end; p += kBlock) {
        const auto n = static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - p, kBlock));
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', n));
        // CR is searched only before the block's first LF, so in a CR LF file the line stops at
        // the CR and excludes both bytes.
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', lf ? static_cast<std::size_t>(lf - p) : n));
        if (cr || lf) return {begin, static_cast<std::size_t>((cr ? cr : lf) - begin)};
    }
    // No line end anywhere: the line runs to the end of the text.
    return {begin, static_cast<std::size_t>(end - begin)};
}

bool ListText::endsLine() const { return bytes_.empty() || bytes_.back() == '\r' || bytes_.back() == '\n'; }

std::optional<LineStart> ListText::append(std::string_view line) {
    const bool needsEnd = !endsLine();
    // Counts the separator and the final LF: 10 bytes without an end plus a 5-byte line needs 17.
    if (bytes_.size() + (needsEnd ? 1 : 0) + line.size() + 1 > kMaxBytes) return std::nullopt;
    if (needsEnd) bytes_.push_back('\n');
    // Taken after any added separator, so the offset names the new line's first byte.
    const auto start = static_cast<LineStart>(bytes_.size());
    bytes_.insert(bytes_.end(), line.begin(), line.end());
    bytes_.push_back('\n');
    return start;
}

void BadLines::add(const ListText& text, std::string_view line, LineStart start) {
    ++count_;
    // A run's count stops at UINT32_MAX; a further repeat starts a new run.
    if (!runs_.empty() && runs_.back().count < UINT32_MAX && text.lineAt(runs_.back().start) == line)
        ++runs_.back().count;
    else
        runs_.push_back({start, 1});
}

}  // namespace jukebox
