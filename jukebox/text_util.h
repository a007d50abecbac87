#pragma once
// Small text rules shared by the jukebox's files: number conversion as the jukebox's settings
// and list fields expect it, the sort order of its sorted lists, and line splitting.
// All text is CP932 bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jukebox {

// A whole value as a signed 32-bit integer: spaces and tabs around it are ignored; an optional
// sign; "$" or "0x"/"0X" (with at least one digit after it) marks hexadecimal, whose digits
// may be of either case and which wraps into 32 bits (up to 8 digits); decimal must fit in
// 32 bits. Anything else (empty, trailing letters, overflow) is nullopt.
std::optional<std::int32_t> parseIntText(std::string_view text);

// The order of a sorted list: whole lines compared byte by byte with ASCII letters folded to
// one case, double-byte characters compared as they are; lines that are equal so compare by
// their raw bytes, so the order is total and does not depend on the input order.
bool listOrderLess(std::string_view a, std::string_view b);
void sortListLines(std::vector<std::string>& lines);
// A text with its ASCII letters folded to upper case outside double-byte characters: two texts
// are the same for the list order exactly when their keys are equal.
std::string foldedListKey(std::string_view text);

// Lines of a text file: CR LF, LF or a lone CR ends a line; a final line without an ending
// counts, an ending at the very end makes no extra empty line.
std::vector<std::string> splitTextLines(std::string_view bytes);
// The same lines without copies: f(line, start) with `line` a view into `bytes` and `start`
// its offset there.
template <typename F>
void forEachTextLine(std::string_view bytes, F&& f) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        f(bytes.substr(start, i - start), start);
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) f(bytes.substr(start), start);
}

// `lines` (anything that yields string views) joined, each followed by CR LF.
template <typename Lines>
std::string joinCrLf(const Lines& lines) {
    std::size_t total = 0;
    for (std::string_view l : lines) total += l.size() + 2;
    std::string out;
    out.reserve(total);
    for (std::string_view l : lines) out.append(l).append("\r\n");
    return out;
}

// "<what>（ <path>）<tail>": the shape of the jukebox's messages about a file (UTF-8).
std::string fileMessage(std::string_view what, std::string_view utf8Path, std::string_view tail);

}  // namespace jukebox
