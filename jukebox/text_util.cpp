#include "jukebox/text_util.h"

#include "platform/text/cp932.h"

#include <algorithm>

namespace jukebox {
namespace {

unsigned char fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::int32_t> parseIntText(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    bool hex = false;
    if (!s.empty() && s.front() == '$') {
        hex = true;
        s.remove_prefix(1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        hex = true;
        s.remove_prefix(2);
    }
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    if (hex) {
        if (s.size() > 8) {
            // Leading zeros do not count toward the eight digits.
            std::size_t zeros = s.find_first_not_of('0');
            if (zeros == std::string_view::npos) zeros = s.size();
            if (s.size() - zeros > 8) return std::nullopt;
        }
        for (char c : s) {
            int d = hexDigit(c);
            if (d < 0) return std::nullopt;
            v = (v << 4) | static_cast<unsigned>(d);
            v &= 0xFFFFFFFFu;
        }
        auto bits = static_cast<std::uint32_t>(v);
        if (negative) bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > 0x80000000u) return std::nullopt;
    }
    if (negative) return static_cast<std::int32_t>(-static_cast<std::int64_t>(v));
    if (v > 0x7FFFFFFFu) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

bool listOrderLess(std::string_view a, std::string_view b) {
    // Equal bytes are equal folded, so only the first raw difference needs a look: folding
    // can change its order only when one side is a lower-case letter outside a double-byte
    // character, and only then is the text before it walked to learn where characters begin.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t from = 0;;) {  // `from` begins a character in both
        std::size_t i = from;
        while (i < n && a[i] == b[i]) ++i;
        if (i == n) break;
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (fold(x) == x && fold(y) == y) return x < y;
        bool trail = false;
        for (std::size_t k = from; k < i; ++k) trail = !trail && platform::text::isLeadByte(a[k]);
        if (trail || fold(x) != fold(y)) return trail ? x < y : fold(x) < fold(y);
        from = i + 1;  // the same letter in two cases: a single-byte character
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::string foldedListKey(std::string_view text) {
    std::string key(text);
    bool inDoubleByte = false;
    for (char& c : key) {
        if (!inDoubleByte) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
        inDoubleByte = !inDoubleByte && platform::text::isLeadByte(c);
    }
    return key;
}

void sortListLines(std::vector<std::string>& lines) {
    // Folding each line once and comparing the folded copies gives the order of listOrderLess
    // (lead bytes are never ASCII letters, so two lines equal so far are at the same place in
    // a character) at the cost of plain byte comparisons.
    struct Keyed {
        std::string key;
        std::string line;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(lines.size());
    for (std::string& line : lines) {
        std::string key = foldedListKey(line);
        keyed.push_back({std::move(key), std::move(line)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (int c = a.key.compare(b.key); c != 0) return c < 0;
        return a.line < b.line;
    });
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = std::move(keyed[i].line);
}

std::vector<std::string> splitTextLines(std::string_view bytes) {
    std::vector<std::string> lines;
    forEachTextLine(bytes, [&](std::string_view line, std::size_t) { lines.emplace_back(line); });
    return lines;
}

std::string fileMessage(std::string_view what, std::string_view utf8Path, std::string_view tail) {
    return std::string(what) + "（ " + std::string(utf8Path) + "）" + std::string(tail);
}

}  // namespace jukebox
