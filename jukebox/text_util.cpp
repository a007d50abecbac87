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
    std::size_t n = std::min(a.size(), b.size());
    bool inDoubleByte = false;
    for (std::size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (!inDoubleByte) {
            x = fold(x);
            y = fold(y);
        }
        if (x != y) return x < y;
        // Equal bytes so far: both strings are at the same place in a character.
        inDoubleByte = !inDoubleByte && platform::text::isLeadByte(a[i]);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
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
        std::string key = line;
        bool inDoubleByte = false;
        for (char& c : key) {
            if (!inDoubleByte) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
            inDoubleByte = !inDoubleByte && platform::text::isLeadByte(c);
        }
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
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        lines.emplace_back(bytes.substr(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
    return lines;
}

std::string joinCrLf(const std::vector<std::string>& lines) {
    std::size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

bool endsWithIgnoringCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    name = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (fold(static_cast<unsigned char>(name[i])) != fold(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

}  // namespace jukebox
