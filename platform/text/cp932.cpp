#include "platform/text/cp932.h"

#include "platform/text/alignment.h"

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>
#include <iconv.h>

namespace platform::text {
namespace {

// One iconv conversion; glibc's "CP932" is Microsoft's table (0x5C stays a backslash,
// NEC and IBM extensions included), unlike "SHIFT_JIS".
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input. On an unconvertible or invalid sequence calls
    // onBad(out, input, consumedSoFar) which returns how many input bytes to skip, or 0 to fail.
    template <typename OnBad>
    std::optional<std::string> run(std::string_view in, OnBad onBad) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.reserve(in.size() * 3 / 2 + 8);
        std::size_t pos = 0;
        char buffer[1024];
        while (pos < in.size()) {
            char* src = const_cast<char*>(in.data() + pos);
            std::size_t srcLeft = in.size() - pos;
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            int err = errno;
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            pos = in.size() - srcLeft;
            if (r != static_cast<std::size_t>(-1)) continue;
            if (err == E2BIG) continue;
            // EILSEQ or EINVAL (truncated input at the end)
            std::size_t skip = onBad(out, in, pos);
            if (skip == 0) return std::nullopt;
            pos += skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

std::size_t utf8SequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

std::optional<std::string> cp932ToUtf8(std::string_view cp932, Conversion mode) {
    // Opening a conversion costs far more than a name's conversion: one per thread, kept.
    thread_local Converter c("UTF-8", "CP932");
    return c.run(cp932, [mode](std::string& out, std::string_view in, std::size_t pos) -> std::size_t {
        if (mode == Conversion::Strict) return 0;
        out += "\xEF\xBF\xBD";
        // An unmapped double-byte code is one character; a stray byte is one, also a first byte
        // before a byte that cannot follow it ('/', '.'), which is read on its own.
        return characterBytes(in, pos);
    });
}

std::optional<std::string> utf8ToCp932(std::string_view utf8, Conversion mode) {
    thread_local Converter c("CP932", "UTF-8");
    return c.run(utf8, [mode](std::string& out, std::string_view in, std::size_t pos) -> std::size_t {
        if (mode == Conversion::Strict) return 0;
        out += '?';
        std::size_t n = utf8SequenceLength(static_cast<unsigned char>(in[pos]));
        return std::min(n, in.size() - pos);
    });
}

std::string toUtf8(std::string_view cp932) { return *cp932ToUtf8(cp932, Conversion::Lenient); }

bool isUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i++]);
        if (lead < 0x80) continue;
        std::size_t more = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the byte after the lead
        if (lead >= 0xC2 && lead <= 0xDF) more = 1;
        else if (lead >= 0xE0 && lead <= 0xEF) more = 2;
        else if (lead >= 0xF0 && lead <= 0xF4) more = 3;
        else return false;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
        if (s.size() - i < more) return false;
        for (std::size_t k = 0; k < more; ++k, low = 0x80, high = 0xBF) {
            const auto b = static_cast<unsigned char>(s[i++]);
            if (b < low || b > high) return false;
        }
    }
    return true;
}

std::string nameForDisplay(std::string_view name) { return isUtf8(name) ? std::string(name) : toUtf8(name); }

std::string pathForDisplay(std::string_view path) {
    std::string shown;
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find('/', start);
        shown += nameForDisplay(path.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return shown;
        shown += '/';
        start = end + 1;
    }
}
std::string toCp932(std::string_view utf8) { return *utf8ToCp932(utf8, Conversion::Lenient); }

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

// The code point of well-formed UTF-8 starting at `at`, and where the next one starts.
char32_t decodeUtf8(std::string_view utf8, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(utf8[at++]);
    if (lead < 0x80) return lead;
    const std::size_t more = utf8SequenceLength(lead) - 1;
    char32_t c = lead & (0x3F >> more);
    for (std::size_t k = 0; k < more && at < utf8.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[at++]) & 0x3F);
    return c;
}

// The canonical compositions (NFC's) whose result CP932 holds: each mark, the characters it joins,
// and what each becomes, in step.
struct Composition {
    char32_t mark;
    std::u32string_view bases, composed;
};
constexpr Composition kCompositions[] = {
    {U'\u3099', U"ヽゝかきくけこさしすせそたちつてとはひふへほカキクケコサシスセソタチツテトハヒフヘホウ",
     U"ヾゞがぎぐげござじずぜぞだぢづでどばびぶべぼガギグゲゴザジズゼゾダヂヅデドバビブベボヴ"},
    {U'\u309A', U"はひふへほハヒフヘホ", U"ぱぴぷぺぽパピプペポ"},
    {U'\u0338', U"=", U"≠"},
    {U'\u0308', U"Ее", U"Ёё"},
    {U'\u0306', U"Ии", U"Йй"},
};

// What `base` and `mark` compose into, or 0.
char32_t composition(char32_t base, char32_t mark) {
    for (const Composition& c : kCompositions)
        if (c.mark == mark)
            if (const std::size_t k = c.bases.find(base); k != std::u32string_view::npos) return c.composed[k];
    return 0;
}

}  // namespace

std::string composedText(std::string_view utf8) {
    // Every mark above is U+03xx (lead byte CC) or U+309x (E3 82 99, E3 82 9A).
    const bool marks = utf8.find('\xCC') != std::string_view::npos || utf8.find("\xE3\x82\x99") != std::string_view::npos ||
                       utf8.find("\xE3\x82\x9A") != std::string_view::npos;
    if (!marks || !isUtf8(utf8)) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    std::size_t last = std::string::npos;  // where the last character in `out` starts
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t start = at;
        const char32_t c = decodeUtf8(utf8, at);
        if (last != std::string::npos) {
            std::size_t from = last;
            if (const char32_t joined = composition(decodeUtf8(out, from), c)) {
                out.resize(last);
                appendUtf8(out, joined);
                continue;
            }
        }
        last = out.size();
        out.append(utf8.substr(start, at - start));
    }
    return out;
}

namespace {

// Whether `code` (a byte, or a pair lead * 256 + trail) is one character: a byte that is no first
// byte, or a first byte and a byte that can follow it.
bool isCharacterCode(int code) {
    const auto lead = static_cast<unsigned char>(code >> 8), trail = static_cast<unsigned char>(code & 0xFF);
    return lead == 0 ? !isLeadByte(trail) : isLeadByte(lead) && isTrailByte(trail);
}

// How every CP932 character reads, and whether its bytes are the ones typing it gives: worked out
// once from the converter, since a long text's characters one by one cost an iconv call each.
struct CharacterTable {
    std::vector<std::string> reading;  // by code: a byte 0..255, a pair lead * 256 + trail
    std::vector<bool> ownCode;         // a pair whose reading converts back to it

    CharacterTable() : reading(65536), ownCode(65536, false) {
        // Every code once, each after a line feed, read in one go; a line feed reads as itself.
        std::string codes;
        for (int code = 0; code < 65536; ++code) {
            const int lead = code >> 8, trail = code & 0xFF;
            if (!isCharacterCode(code)) continue;
            codes += '\n';
            if (lead != 0) codes += static_cast<char>(lead);
            codes += static_cast<char>(trail);
        }
        // A lone lead byte reads as a stand-in; a pair that is no text reads as one too.
        const std::string read = toUtf8(codes);
        std::size_t at = 1;
        for (int code = 0; code < 65536; ++code) {
            if (!isCharacterCode(code)) continue;
            std::size_t end = read.find('\n', at + (code == '\n' ? 1 : 0));
            if (end == std::string::npos) end = read.size();
            reading[static_cast<std::size_t>(code)] = read.substr(at, end - at);
            at = end + 1;
        }
        if (at != read.size() + 1) {  // the converter stepped otherwise than by code: one by one
            for (int code = 0; code < 65536; ++code) {
                const int lead = code >> 8, trail = code & 0xFF;
                if (!isCharacterCode(code)) continue;
                const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                reading[static_cast<std::size_t>(code)] = lead == 0 ? toUtf8(std::string_view(bytes + 1, 1)) : toUtf8(std::string_view(bytes, 2));
            }
        }
        for (int code = 0; code < 256; ++code)
            if (isLeadByte(static_cast<unsigned char>(code))) reading[static_cast<std::size_t>(code)] = "\xEF\xBF\xBD";
        // Which pairs are their reading's own code: the readings of all pairs converted back at once.
        std::string readings;
        std::vector<int> pairs;
        for (int code = 256; code < 65536; ++code) {
            const std::string& r = reading[static_cast<std::size_t>(code)];
            if (r.empty() || r == "\xEF\xBF\xBD") continue;
            readings += '\n';
            readings += r;
            pairs.push_back(code);
        }
        const std::string back = toCp932(readings);
        std::size_t from = 1;
        for (const int code : pairs) {
            // Each reading converts to one pair or one byte ('?' where it has no form).
            const std::size_t end = std::min(back.size(), from + (from < back.size() && isLeadByte(back[from]) ? 2 : 1));
            ownCode[static_cast<std::size_t>(code)] = end == from + 2 && static_cast<unsigned char>(back[from]) == (code >> 8) &&
                                                      static_cast<unsigned char>(back[from + 1]) == (code & 0xFF);
            from = end + 1;
        }
        if (from != back.size() + 1) {  // one by one
            for (const int code : pairs) {
                const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
                ownCode[static_cast<std::size_t>(code)] =
                    utf8ToCp932(reading[static_cast<std::size_t>(code)], Conversion::Strict) == std::string_view(bytes, 2);
            }
        }
    }
};

const CharacterTable& characterTable() {
    static const CharacterTable table;
    return table;
}

std::size_t codeOf(std::string_view bytes) {
    return bytes.size() == 2 ? static_cast<unsigned char>(bytes[0]) * 256u + static_cast<unsigned char>(bytes[1])
                             : static_cast<unsigned char>(bytes[0]);
}

}  // namespace

std::vector<LoadedCharacter> cp932Characters(std::string_view cp932) {
    const CharacterTable& table = characterTable();
    std::vector<LoadedCharacter> characters;
    characters.reserve(cp932.size());
    for (std::size_t i = 0; i < cp932.size();) {
        // As the lenient reading steps: a lead byte takes a byte that can follow it, also when
        // the pair is no text.
        const std::size_t width = characterBytes(cp932, i);
        const std::string_view bytes = cp932.substr(i, width);
        characters.push_back({std::string(bytes), table.reading[codeOf(bytes)]});
        i += width;
    }
    return characters;
}

namespace {

bool startsCodePoint(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

std::size_t codePoints(std::string_view utf8) { return static_cast<std::size_t>(std::ranges::count_if(utf8, startsCodePoint)); }

namespace {

// Runs built in order: kept characters and typed code points each join the run before them
// where they continue it.
class EditRuns {
public:
    void keep(std::size_t index) {
        if (!runs_.empty() && runs_.back().kept() && runs_.back().last == index) ++runs_.back().last;
        else runs_.push_back({index, index + 1, {}});
    }
    void keep(std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) keep(k);
    }
    void type(std::string_view text) {
        if (text.empty()) return;
        if (runs_.empty() || runs_.back().kept()) runs_.push_back({});
        runs_.back().typed += text;
    }
    std::vector<EditRun> take() { return std::move(runs_); }

private:
    std::vector<EditRun> runs_;
};

}  // namespace

std::uint64_t detail::keptWorth(const LoadedCharacter& c) {
    if (c.shown.find(kStandIn) != std::string::npos) return std::uint64_t{1} << 42;
    return codePoints(c.shown);
}

const std::vector<std::string>& detail::codeReadings() { return characterTable().reading; }

bool detail::inAnotherCode(const LoadedCharacter& c) {
    if (c.bytes.size() != 2 || !isLeadByte(c.bytes[0]) || c.shown.find(kStandIn) != std::string::npos) return false;
    // A piece read by another reading (a whole UTF-8 name) is no character of the table.
    if (c.shown != characterTable().reading[codeOf(c.bytes)]) return utf8ToCp932(c.shown, Conversion::Strict) != c.bytes;
    return !characterTable().ownCode[codeOf(c.bytes)];
}

namespace {

// Myers' diff with its middle snake, recursive, in linear space (as Myers 1986, section 4b).
class Differ {
public:
    Differ(std::span<const std::int64_t> a, std::span<const std::int64_t> b, std::size_t& steps)
        : a_(a), b_(b), stepsLeft_(steps) {}

    std::vector<detail::Match> run() {
        diff(0, a_.size(), 0, b_.size());
        return std::move(matches_);
    }

private:
    void diff(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
        while (a0 < a1 && b0 < b1 && a_[a0] == b_[b0]) matches_.push_back({a0++, b0++});
        std::size_t same = 0;
        while (a1 - same > a0 && b1 - same > b0 && a_[a1 - 1 - same] == b_[b1 - 1 - same]) ++same;
        a1 -= same;
        b1 -= same;
        if (a0 < a1 && b0 < b1) {
            if (const auto split = middle(a0, a1, b0, b1)) {
                diff(a0, split->a, b0, split->b);
                diff(split->a, a1, split->b, b1);
            }
        }
        for (std::size_t k = 0; k < same; ++k) matches_.push_back({a1 + k, b1 + k});
    }

    // Where the forward and the backward paths of an edit script for [a0, a1) x [b0, b1) meet (the
    // two sides share neither their first nor their last item); nullopt past the work allowed.
    std::optional<detail::Match> middle(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) {
        using Index = std::ptrdiff_t;
        const Index n = static_cast<Index>(a1 - a0), m = static_cast<Index>(b1 - b0);
        const Index most = (n + m + 1) / 2, offset = most + 1, delta = n - m;
        const bool deltaOdd = (delta & 1) != 0;
        // forward[offset + k]: how far along `a` the furthest path on diagonal k reaches; backward
        // the same from the ends.
        std::vector<Index> forward(static_cast<std::size_t>(2 * offset + 1), -1), backward(forward);
        forward[static_cast<std::size_t>(offset + 1)] = 0;
        backward[static_cast<std::size_t>(offset + 1)] = 0;
        const auto at = [](std::vector<Index>& v, Index i) -> Index& { return v[static_cast<std::size_t>(i)]; };
        const auto same = [&](Index x, Index y) { return a_[a0 + static_cast<std::size_t>(x)] == b_[b0 + static_cast<std::size_t>(y)]; };
        const auto sameFromEnd = [&](Index x, Index y) {
            return a_[a1 - 1 - static_cast<std::size_t>(x)] == b_[b1 - 1 - static_cast<std::size_t>(y)];
        };
        Index forwardStart = 0, forwardEnd = 0, backwardStart = 0, backwardEnd = 0;
        for (Index d = 0; d < most; ++d) {
            if (stepsLeft_ < static_cast<std::size_t>(4 * d + 2)) return std::nullopt;
            stepsLeft_ -= static_cast<std::size_t>(4 * d + 2);
            for (Index k = -d + forwardStart; k <= d - forwardEnd; k += 2) {
                const Index i = offset + k;
                Index x = (k == -d || (k != d && at(forward, i - 1) < at(forward, i + 1))) ? at(forward, i + 1) : at(forward, i - 1) + 1;
                Index y = x - k;
                const Index from = x;
                while (x < n && y < m && same(x, y)) ++x, ++y;
                stepsLeft_ -= std::min<std::size_t>(stepsLeft_, static_cast<std::size_t>(x - from));
                at(forward, i) = x;
                if (x > n) {
                    forwardEnd += 2;
                } else if (y > m) {
                    forwardStart += 2;
                } else if (deltaOdd) {
                    const Index j = offset + delta - k;
                    if (j >= 0 && j < 2 * offset + 1 && at(backward, j) != -1 && x >= n - at(backward, j))
                        return detail::Match{a0 + static_cast<std::size_t>(x), b0 + static_cast<std::size_t>(y)};
                }
            }
            for (Index k = -d + backwardStart; k <= d - backwardEnd; k += 2) {
                const Index i = offset + k;
                Index x = (k == -d || (k != d && at(backward, i - 1) < at(backward, i + 1))) ? at(backward, i + 1) : at(backward, i - 1) + 1;
                Index y = x - k;
                const Index from = x;
                while (x < n && y < m && sameFromEnd(x, y)) ++x, ++y;
                stepsLeft_ -= std::min<std::size_t>(stepsLeft_, static_cast<std::size_t>(x - from));
                at(backward, i) = x;
                if (x > n) {
                    backwardEnd += 2;
                } else if (y > m) {
                    backwardStart += 2;
                } else if (!deltaOdd) {
                    const Index j = offset + delta - k;
                    if (j >= 0 && j < 2 * offset + 1 && at(forward, j) != -1) {
                        const Index fx = at(forward, j), fy = fx - (j - offset);
                        if (fx >= n - x) return detail::Match{a0 + static_cast<std::size_t>(fx), b0 + static_cast<std::size_t>(fy)};
                    }
                }
            }
        }
        return std::nullopt;
    }

    std::span<const std::int64_t> a_, b_;
    std::size_t& stepsLeft_;
    std::vector<detail::Match> matches_;
};

}  // namespace

std::vector<detail::Match> detail::commonItems(std::span<const std::int64_t> a, std::span<const std::int64_t> b, std::size_t& steps) {
    return Differ(a, b, steps).run();
}

namespace {

// A code point's bytes as one number, for the diff.
std::int64_t codePointKey(std::string_view utf8) {
    std::int64_t key = 0;
    for (unsigned char c : utf8) key = (key << 8) | c;
    return key;
}

// The loaded characters [0, n) matched to the code points of `utf8` that begin at starts[0, m)
// (starts[m] is the end), keeping as much worth as it can at a cost near linear in the text.
class EditMatcher {
public:
    EditMatcher(const std::vector<LoadedCharacter>& loaded, std::size_t head, std::string_view utf8, const std::vector<std::size_t>& starts)
        : loaded_(loaded), head_(head), utf8_(utf8), starts_(starts), n_(loaded.size() - head), m_(starts.size() - 1) {}

    std::vector<detail::Kept> run() {
        // Keeping every stand-in the edit left outweighs all else, and all of them can be kept only
        // by pairing them in order; where the text shows as many as were loaded, those pairs are
        // fixed before anything is weighed, however far apart the edits lie.
        std::vector<std::size_t> loadedStandIns, typedStandIns;
        for (std::size_t x = 0; x < n_; ++x)
            if (character(x) == detail::kStandIn) loadedStandIns.push_back(x);
        for (std::size_t u = 0; u < m_; ++u)
            if (codePoint(u) == detail::kStandIn) typedStandIns.push_back(u);
        // Where fewer are shown, each is kept in order all the same: which of the loaded ones is
        // told by the neighbours the text still shows beside it.
        std::size_t x = 0, u = 0;
        if (!typedStandIns.empty() && typedStandIns.size() <= loadedStandIns.size()) {
            const std::vector<std::size_t> paired =
                typedStandIns.size() == loadedStandIns.size() ? loadedStandIns : pairStandIns(loadedStandIns, typedStandIns);
            for (std::size_t s = 0; s < typedStandIns.size(); ++s) {
                matchRange(x, paired[s], u, typedStandIns[s]);
                kept_.push_back({paired[s], typedStandIns[s], typedStandIns[s] + 1});
                x = paired[s] + 1;
                u = typedStandIns[s] + 1;
            }
        }
        matchRange(x, n_, u, m_);
        return std::move(kept_);
    }

private:
    // How many of the characters just before and just after loaded character `x` the text shows
    // just before and after code point `u`, up to eight on each side; an end of the text counts
    // as one.
    std::size_t neighbours(std::size_t x, std::size_t u) const {
        constexpr std::size_t kSide = 8;
        std::size_t same = 0, d = 1;
        for (; d <= kSide && d <= x && d <= u && character(x - d) == codePoint(u - d); ++d) ++same;
        if (d <= kSide && d > x + head_ && d > u) ++same;
        for (d = 1; d <= kSide && x + d < n_ && u + d < m_ && character(x + d) == codePoint(u + d); ++d) ++same;
        if (d <= kSide && x + d == n_ && u + d == m_) ++same;
        return same;
    }

    // Whether loaded stand-in `x` may be the one the text shows at code point `u`: a first byte
    // without its second may not where the text goes on with a character whose first byte would
    // pair with it (whatever the next one is stored as, but for a stand-in, whose bytes tell).
    bool mayKeep(std::size_t x, std::size_t u) const {
        if (!detail::isLoneLead(loaded_[head_ + x]) || u + 1 == m_) return true;
        const std::string_view next = codePoint(u + 1);
        return next == detail::kStandIn || !isTrailByte(static_cast<unsigned char>(next.front()));
    }

    // What pairing loaded stand-in `x` with the one shown at `u` is worth: whether it may keep it
    // outweighs the neighbours of all pairs (at most 18 each, 2^21 stand-ins).
    std::uint64_t pairWorth(std::size_t x, std::size_t u) const {
        return (mayKeep(x, u) ? std::uint64_t{1} << 32 : 0) + neighbours(x, u);
    }

    // The loaded stand-ins (`loaded`, in order) that the fewer stand-ins the text shows (`typed`)
    // keep, one each, in order. Those that the characters the edit left around them place are
    // fixed first, as are, past a table's size, those whose neighbours, as loaded and as shown, no
    // other stand-in has on either side (of those, the most that stay in order); those between
    // each two of them are paired alone: of those that may keep them, those whose neighbours the
    // text shows beside them the most, of equals the earliest. (By neighbours alone, stand-ins
    // among alike ones, "a" and "b" between them, took each other's bytes.)
    std::vector<std::size_t> pairStandIns(const std::vector<std::size_t>& loaded, const std::vector<std::size_t>& typed) {
        const std::size_t k = typed.size(), slack = loaded.size() - k;
        std::vector<std::pair<std::size_t, std::size_t>> anchors = gapPairs(loaded, typed);
        if (k * (slack + 1) > detail::kMostCells) {
            const std::vector<std::pair<std::size_t, std::size_t>> unique = uniqueNeighbourPairs(loaded, typed);
            anchors.insert(anchors.end(), unique.begin(), unique.end());
        }
        anchors = inOrder(std::move(anchors), slack);
        anchors.emplace_back(k, loaded.size());  // the end, as an anchor past the last
        std::vector<std::size_t> paired;
        paired.reserve(k);
        std::size_t i0 = 0, j0 = 0;
        for (const auto& [i, j] : anchors) {
            const auto part = pairInTable(std::span(loaded).subspan(j0, j - j0), std::span(typed).subspan(i0, i - i0));
            paired.insert(paired.end(), part.begin(), part.end());
            if (i < k) paired.push_back(loaded[j]);
            i0 = i + 1;
            j0 = j + 1;
        }
        return paired;
    }

    // Typed stand-in i and loaded one j that a diff of the other characters puts between the same
    // two of them (or an end), where that gap holds as many stand-ins loaded as shown: each in
    // turn, where each may keep its own. The characters around the edits stay in order, so they
    // tell each stand-in from alike ones at any distance, however alike its neighbours.
    std::vector<std::pair<std::size_t, std::size_t>> gapPairs(const std::vector<std::size_t>& loaded, const std::vector<std::size_t>& typed) const {
        std::vector<std::int64_t> a, b;
        std::vector<std::size_t> aAt, bAt;  // where each item of a and b stands
        for (std::size_t x = 0; x < n_; ++x)
            if (character(x) != detail::kStandIn) a.push_back(characterKey(x)), aAt.push_back(x);
        for (std::size_t u = 0; u < m_; ++u)
            if (codePoint(u) != detail::kStandIn) b.push_back(codePointKey(codePoint(u))), bAt.push_back(u);
        std::size_t steps = detail::kMostDiffSteps;  // apart from the match's own
        const std::vector<detail::Match> common = detail::commonItems(a, b, steps);
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        for (std::size_t c = 0, i = 0, j = 0; c <= common.size(); ++c) {
            const std::size_t xEnd = c < common.size() ? aAt[common[c].a] : n_, uEnd = c < common.size() ? bAt[common[c].b] : m_;
            const std::size_t i0 = i, j0 = j;
            while (i < typed.size() && typed[i] < uEnd) ++i;
            while (j < loaded.size() && loaded[j] < xEnd) ++j;
            // Where one of them may not keep its own, the diff's reading of the gap is not the
            // edit's (of two alike characters, it matched the other): the gap is left to the table.
            if (i - i0 != j - j0) continue;
            bool mayAll = true;
            for (std::size_t s = 0; s < i - i0; ++s) mayAll = mayAll && mayKeep(loaded[j0 + s], typed[i0 + s]);
            for (std::size_t s = 0; mayAll && s < i - i0; ++s) pairs.emplace_back(i0 + s, j0 + s);
        }
        return pairs;
    }

    // Typed stand-in i and loaded one j whose neighbours (four on each side) no other stand-in
    // shares, on its side or the other, where it may keep it.
    std::vector<std::pair<std::size_t, std::size_t>> uniqueNeighbourPairs(const std::vector<std::size_t>& loaded, const std::vector<std::size_t>& typed) const {
        constexpr std::size_t kSide = 4;
        const auto context = [](std::size_t at, std::size_t size, auto item) {
            std::string key;
            for (std::size_t d = kSide; d >= 1; --d) (key += at >= d ? item(at - d) : std::string_view()) += '\x01';
            for (std::size_t d = 1; d <= kSide; ++d) (key += at + d < size ? item(at + d) : std::string_view()) += '\x01';
            return key;
        };
        constexpr std::size_t kMany = std::string::npos;
        std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> seen;  // key: loaded j, typed i (kMany: shared)
        for (std::size_t j = 0; j < loaded.size(); ++j) {
            auto [at, fresh] = seen.try_emplace(context(loaded[j], n_, [&](std::size_t x) { return character(x); }), j, kMany - 1);
            if (!fresh) at->second.first = kMany;
        }
        for (std::size_t i = 0; i < typed.size(); ++i) {
            const auto at = seen.find(context(typed[i], m_, [&](std::size_t u) { return codePoint(u); }));
            if (at != seen.end()) at->second.second = at->second.second == kMany - 1 ? i : kMany;
        }
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        for (const auto& [key, at] : seen)
            if (at.first != kMany && at.second < kMany - 1 && mayKeep(loaded[at.first], typed[at.second])) pairs.emplace_back(at.second, at.first);
        return pairs;
    }

    // Of pairs of typed stand-in i and loaded one j, the most that stay in order and leave each
    // part between two of them as many loaded stand-ins as it shows: j - i never falls, nor passes
    // `slack` (the stand-ins deleted), and no stand-in is in two.
    static std::vector<std::pair<std::size_t, std::size_t>> inOrder(std::vector<std::pair<std::size_t, std::size_t>> pairs, std::size_t slack) {
        std::erase_if(pairs, [&](const auto& p) { return p.second < p.first || p.second - p.first > slack; });
        // By i, and of one i the latest j first, so that no run takes two of them.
        std::ranges::sort(pairs, [](const auto& p, const auto& q) { return p.first != q.first ? p.first < q.first : p.second > q.second; });
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        // The longest run whose j - i never falls (patience sorting): tails[len] the pair ending
        // the best run of len + 1 found so far, by its least j - i.
        constexpr std::size_t kNone = std::string::npos;
        std::vector<std::size_t> tails, before(pairs.size(), kNone);
        const auto shift = [&](std::size_t p) { return pairs[p].second - pairs[p].first; };
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            const auto at = std::ranges::upper_bound(tails, shift(p), {}, shift);
            if (at != tails.begin()) before[p] = *(at - 1);
            if (at == tails.end()) tails.push_back(p);
            else *at = p;
        }
        std::vector<std::pair<std::size_t, std::size_t>> run;
        for (std::size_t p = tails.empty() ? kNone : tails.back(); p != kNone; p = before[p]) run.push_back(pairs[p]);
        std::ranges::reverse(run);
        return run;
    }

    // pairStandIns by a table of every pairing, or, where even a part between two anchors is too
    // large for one (or the tables so far took their share), each taking the best of the next few
    // free.
    std::vector<std::size_t> pairInTable(std::span<const std::size_t> loaded, std::span<const std::size_t> typed) {
        const std::size_t k = typed.size(), slack = loaded.size() - k;
        std::vector<std::size_t> paired(k);
        if (k == 0) return paired;
        const std::size_t cells = k * (slack + 1);
        if (cells > detail::kMostCells || cells > pairCellsLeft_) {
            for (std::size_t i = 0, next = 0; i < k; ++i) {
                const std::size_t last = std::min(slack + i, next + 63);
                std::size_t best = next;
                std::uint64_t most = 0;
                for (std::size_t j = next; j <= last; ++j)
                    if (const std::uint64_t worth = pairWorth(loaded[j], typed[i]); worth > most) best = j, most = worth;
                paired[i] = loaded[best];
                next = best + 1;
            }
            return paired;
        }
        pairCellsLeft_ -= cells;
        // Typed stand-in i keeps loaded one i + d. total[d]: the most worth kept by stand-ins 0..i
        // with i at i + d; from[i][d] the d of stand-in i - 1 that gave it.
        std::vector<std::uint64_t> total(slack + 1, 0);
        std::vector<std::uint32_t> from(k * (slack + 1), 0);
        for (std::size_t i = 0; i < k; ++i) {
            std::uint64_t most = 0;  // the best total of stand-in i - 1 at d' <= d
            std::uint32_t mostAt = 0;
            for (std::size_t d = 0; d <= slack; ++d) {
                if (i > 0 && (d == 0 || total[d] > most)) most = total[d], mostAt = static_cast<std::uint32_t>(d);
                from[i * (slack + 1) + d] = mostAt;
                total[d] = most + pairWorth(loaded[i + d], typed[i]);
            }
        }
        std::size_t d = static_cast<std::size_t>(std::ranges::max_element(total) - total.begin());
        for (std::size_t i = k; i-- > 0;) {
            paired[i] = loaded[i + d];
            d = from[i * (slack + 1) + d];
        }
        return paired;
    }

    std::string_view character(std::size_t x) const { return loaded_[head_ + x].shown; }
    // A character's number for the diff: its code point's, or, for a character that is no one
    // code point (a whole name, or a byte with no reading), a number no code point has.
    std::int64_t characterKey(std::size_t x) const {
        const std::string_view shown = character(x);
        return !shown.empty() && codePoints(shown) == 1 ? codePointKey(shown) : -1 - static_cast<std::int64_t>(x);
    }
    std::string_view codePoint(std::size_t u) const { return utf8_.substr(starts_[u], starts_[u + 1] - starts_[u]); }

    // The code point after a match of loaded character `x` from code point `u` up to `end`, or npos.
    std::size_t matchEnd(std::size_t x, std::size_t u, std::size_t end) const {
        const std::string_view shown = character(x);
        if (u >= end || shown.empty() || !utf8_.substr(starts_[u]).starts_with(shown)) return std::string_view::npos;
        const auto found = std::lower_bound(starts_.begin() + static_cast<std::ptrdiff_t>(u), starts_.end(), starts_[u] + shown.size());
        if (found == starts_.end() || *found != starts_[u] + shown.size()) return std::string_view::npos;
        const auto after = static_cast<std::size_t>(found - starts_.begin());
        return after <= end ? after : std::string_view::npos;
    }

    // Loaded [la, lb) against code points [ta, tb): first the changed stretches, by a diff of the
    // characters that are one code point each; then, inside each stretch (and stretches close
    // together) and a little around it, the match of most worth, so a stand-in is kept before
    // plain letters (which read the same kept or typed) and a whole name can match.
    void matchRange(std::size_t la, std::size_t lb, std::size_t ta, std::size_t tb) {
        std::vector<std::int64_t> a(lb - la), b(tb - ta);
        for (std::size_t x = la; x < lb; ++x) a[x - la] = characterKey(x);
        for (std::size_t u = ta; u < tb; ++u) b[u - ta] = codePointKey(codePoint(u));
        std::vector<detail::Match> common = detail::commonItems(a, b, stepsLeft_);
        for (detail::Match& p : common) p.a += la, p.b += ta;
        const auto pairs = static_cast<std::ptrdiff_t>(common.size());
        // Pair j's items, and the corners before the first and after the last.
        const auto loadedEnd = [&](std::ptrdiff_t j) { return j < 0 ? la : j >= pairs ? lb : common[static_cast<std::size_t>(j)].a + 1; };
        const auto typedEnd = [&](std::ptrdiff_t j) { return j < 0 ? ta : j >= pairs ? tb : common[static_cast<std::size_t>(j)].b + 1; };
        const auto loadedStart = [&](std::ptrdiff_t j) { return j >= pairs ? lb : common[static_cast<std::size_t>(j)].a; };
        const auto typedStart = [&](std::ptrdiff_t j) { return j >= pairs ? tb : common[static_cast<std::size_t>(j)].b; };
        // Hunks: j where pair j (or the end) does not follow pair j - 1 (or the start).
        std::vector<std::ptrdiff_t> hunks;
        for (std::ptrdiff_t j = 0; j <= pairs; ++j)
            if (loadedStart(j) > loadedEnd(j - 1) || typedStart(j) > typedEnd(j - 1)) hunks.push_back(j);
        // Hunks this close are weighed together (a character moved from one to the other may be
        // kept), while their window stays small enough to weigh.
        constexpr std::ptrdiff_t kContext = 16;  // pairs of the diff weighed again on each side
        struct Group {
            std::ptrdiff_t first, last;  // the first hunk's j and the last one's
        };
        std::vector<Group> groups;
        for (const std::ptrdiff_t j : hunks) {
            if (!groups.empty() && j - groups.back().last <= 2 * kContext &&
                std::max(loadedStart(j) - loadedEnd(groups.back().first - 1), typedStart(j) - typedEnd(groups.back().first - 1)) < 1024) {
                groups.back().last = j;
                continue;
            }
            groups.push_back({j, j});
        }
        std::ptrdiff_t done = 0;  // pairs before this are kept
        const auto keepPairs = [&](std::ptrdiff_t upTo) {
            for (; done < upTo; ++done) {
                const detail::Match& p = common[static_cast<std::size_t>(done)];
                kept_.push_back({p.a, p.b, p.b + 1});
            }
        };
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const std::ptrdiff_t j = groups[g].first, jLast = groups[g].last;
            // Pairs since the last group and up to the next one, shared out between the two.
            const std::ptrdiff_t before = g == 0 ? j : j - groups[g - 1].last;
            const std::ptrdiff_t after = g + 1 == groups.size() ? pairs - jLast : groups[g + 1].first - jLast;
            const std::ptrdiff_t left = g == 0 ? std::min(kContext, before) : std::min(kContext, before - 1 - std::min(kContext, (before - 1) / 2));
            const std::ptrdiff_t right = g + 1 == groups.size() ? std::min(kContext, after) : std::min(kContext, (after - 1) / 2);
            // The window lies between the pairs lo and hi, which stay as the diff matched them.
            const std::ptrdiff_t lo = j - left - 1, hi = jLast + right;
            keepPairs(lo + 1);
            const std::size_t wla = loadedEnd(lo), wlb = loadedStart(hi), wta = typedEnd(lo), wtb = typedStart(hi);
            const std::size_t cells = (wlb - wla + 1) * (wtb - wta + 1);
            if (cells <= detail::kMostCells && cells <= cellsLeft_) {
                cellsLeft_ -= cells;
                const auto end = [&](std::size_t x, std::size_t u) {
                    // A character of one code point matches by its number; only others by text.
                    if (const std::int64_t key = a[wla + x - la]; key >= 0)
                        return u < wtb - wta && key == b[wta + u - ta] ? u + 1 : std::string_view::npos;
                    const std::size_t e = matchEnd(wla + x, wta + u, wtb);
                    return e == std::string_view::npos ? e : e - wta;
                };
                const auto worth = [&](std::size_t x) { return detail::keptWorth(loaded_[head_ + wla + x]); };
                for (const detail::Kept& k : detail::align(wlb - wla, wtb - wta, end, worth))
                    kept_.push_back({wla + k.loaded, wta + k.first, wta + k.last});
                done = hi;
            } else {
                keepPairs(hi);  // too large to weigh: as the diff matched it
            }
        }
        keepPairs(pairs);
    }

    const std::vector<LoadedCharacter>& loaded_;
    std::size_t head_;
    std::string_view utf8_;
    const std::vector<std::size_t>& starts_;
    std::size_t n_, m_;
    std::size_t stepsLeft_ = detail::kMostDiffSteps;
    std::size_t cellsLeft_ = 4 * detail::kMostCells;
    std::size_t pairCellsLeft_ = 4 * detail::kMostCells;  // cells the tables that pair stand-ins may still take
    std::vector<detail::Kept> kept_;  // relative to head, in order
};

}  // namespace

std::vector<EditRun> matchEdit(const std::vector<LoadedCharacter>& loaded, std::string_view utf8) {
    // The unchanged start needs no diff; it is taken greedily, a character at a time, as a whole
    // name read by another reading may stand there.
    std::size_t head = 0, from = 0;
    while (head < loaded.size() && !loaded[head].shown.empty() && utf8.substr(from).starts_with(loaded[head].shown))
        from += loaded[head++].shown.size();
    // A first byte without its second that ends it is followed by what the edit put there: it is
    // weighed with the rest, where another stand-in may be kept in its place.
    if (head > 0 && detail::isLoneLead(loaded[head - 1])) from -= loaded[--head].shown.size();
    // The rest's code points: starts[u] is where the u-th begins, starts[m] the end.
    std::vector<std::size_t> starts;
    for (std::size_t at = from; at < utf8.size();) {
        starts.push_back(at);
        do ++at;
        while (at < utf8.size() && !startsCodePoint(utf8[at]));
    }
    starts.push_back(utf8.size());

    EditRuns runs;
    runs.keep(0, head);
    std::size_t u = 0;
    for (const detail::Kept& k : EditMatcher(loaded, head, utf8, starts).run()) {
        runs.type(utf8.substr(starts[u], starts[k.first] - starts[u]));
        runs.keep(head + k.loaded);
        u = k.last;
    }
    runs.type(utf8.substr(starts[u], utf8.size() - starts[u]));
    return runs.take();
}

detail::LeadsAlone detail::matchEditLeadsAlone(std::vector<LoadedCharacter>& loaded, std::string_view utf8) {
    constexpr std::size_t none = std::string_view::npos;
    // Each round finds every lone lead byte kept so, and the next another stand-in for each where
    // there is one; only a text built to chain them needs more than two.
    constexpr int kMostRounds = 8;
    LeadsAlone edit;
    for (int round = 1;; ++round) {
        edit.runs = matchEdit(loaded, utf8);
        std::vector<std::size_t> followed;
        std::size_t lead = none;  // a lone lead byte kept just before
        const auto follows = [&](std::string_view shown, char firstByte) {
            if (lead == none || !isTrailByte(static_cast<unsigned char>(firstByte))) return;
            followed.push_back(lead);
            edit.leadFollowed = edit.leadFollowed || !shown.starts_with(kStandIn);
        };
        for (const EditRun& run : edit.runs) {
            for (std::size_t k = run.first; k < run.last; ++k) {
                if (!loaded[k].bytes.empty()) follows(loaded[k].shown, loaded[k].bytes.front());
                lead = isLoneLead(loaded[k]) ? k : none;
            }
            // Typed text past ASCII starts with a byte that pairs, in UTF-8 and in CP932 alike.
            if (!run.typed.empty()) {
                follows(run.typed, run.typed.front());
                lead = none;
            }
        }
        // Those the last round found keep their text: stored so, they read back as another one.
        if (followed.empty() || round == kMostRounds) return edit;
        for (const std::size_t k : followed) loaded[k].shown.clear();
    }
}

namespace {

// The CP932 of the edit `runs` from `characters`, where it reads back as the box shows it.
std::optional<std::string> joinedEdit(const std::vector<LoadedCharacter>& characters, const std::vector<EditRun>& runs) {
    // A character in a code other than the one typing it gives, deleted where an alike one is
    // typed (moved, or the match took the other of two), lends the typed one its bytes.
    std::vector<bool> kept(characters.size(), false);
    for (const EditRun& run : runs)
        for (std::size_t k = run.first; k < run.last; ++k) kept[k] = true;
    // Of alike lenders the earliest lends first.
    std::unordered_map<std::string_view, std::deque<std::size_t>> lenders;
    for (std::size_t k = 0; k < characters.size(); ++k)
        if (!kept[k] && detail::inAnotherCode(characters[k]))
            lenders[characters[k].shown].push_back(k);
    std::string stored, reads;
    for (const EditRun& run : runs) {
        for (std::size_t k = run.first; k < run.last; ++k) {
            stored += characters[k].bytes;
            reads += characters[k].shown;
        }
        if (lenders.empty()) {  // the common case, converted in one go
            const auto typed = utf8ToCp932(run.typed, Conversion::Strict);
            if (!typed) return std::nullopt;
            stored += *typed;
            reads += toUtf8(*typed);
            continue;
        }
        for (std::size_t at = 0; at < run.typed.size();) {
            std::size_t end = at + 1;
            while (end < run.typed.size() && !startsCodePoint(run.typed[end])) ++end;
            const std::string_view character = std::string_view(run.typed).substr(at, end - at);
            at = end;
            if (const auto lender = lenders.find(character); lender != lenders.end() && !lender->second.empty()) {
                stored += characters[lender->second.front()].bytes;
                reads += character;
                lender->second.pop_front();
                continue;
            }
            const auto typed = utf8ToCp932(character, Conversion::Strict);
            if (!typed) return std::nullopt;
            stored += *typed;
            reads += toUtf8(*typed);
        }
    }
    // It reads back as the box showed it (a typed character as its CP932 form reads: "〜" as
    // "～"), unless a kept byte pairs with the byte now after it.
    if (toUtf8(stored) != reads) return std::nullopt;
    return stored;
}

}  // namespace

std::optional<std::string> editedToCp932(std::string_view loaded, std::string_view typed) {
    const std::string utf8 = composedText(typed);
    if (toUtf8(loaded) == utf8) return std::string(loaded);
    std::vector<LoadedCharacter> characters = cp932Characters(loaded);
    const std::vector<EditRun> runs = detail::matchEditLeadsAlone(characters, utf8).runs;
    return joinedEdit(characters, runs);
}

std::size_t prefixLength(std::string_view cp932, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < cp932.size()) {
        const std::size_t width = characterBytes(cp932, i);
        if (i + width > maxBytes) break;
        i += width;
    }
    return i;
}

std::string_view truncate(std::string_view cp932, std::size_t maxBytes) {
    return cp932.substr(0, prefixLength(cp932, maxBytes));
}

std::size_t findSeparator(std::string_view cp932, char separator, std::size_t from) {
    return findText(cp932, std::string_view(&separator, 1), from);
}

std::size_t findText(std::string_view cp932, std::string_view what, std::size_t from) {
    for (std::size_t i = 0; i <= cp932.size();) {
        if (i >= from && cp932.substr(i).starts_with(what)) return i;
        if (i == cp932.size()) break;
        i += characterBytes(cp932, i);
    }
    return std::string_view::npos;
}

std::vector<std::string_view> splitAt(std::string_view bytes, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t from = 0;;) {
        const std::size_t at = bytes.find(separator, from);
        pieces.push_back(bytes.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return pieces;
        from = at + 1;
    }
}

std::size_t findLastSeparator(std::string_view cp932, char separator) {
    std::size_t found = std::string_view::npos;
    std::size_t i = 0;
    while (i < cp932.size()) {
        if (cp932[i] == separator) found = i;
        i += characterBytes(cp932, i);
    }
    return found;
}

}  // namespace platform::text
