#include "platform/text/cp932.h"

#include "platform/text/alignment.h"

#include <algorithm>
#include <cstdint>
#include <cerrno>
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
        // An unmapped double-byte code is one character; a stray byte is one.
        return (isLeadByte(in[pos]) && pos + 1 < in.size()) ? 2 : 1;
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

std::vector<LoadedCharacter> cp932Characters(std::string_view cp932) {
    std::vector<LoadedCharacter> characters;
    for (std::size_t i = 0; i < cp932.size();) {
        // As the lenient reading steps: a lead byte takes the next byte, also when the pair is no text.
        const std::size_t width = (isLeadByte(cp932[i]) && i + 1 < cp932.size()) ? 2 : 1;
        const std::string_view bytes = cp932.substr(i, width);
        characters.push_back({std::string(bytes), toUtf8(bytes)});
        i += width;
    }
    return characters;
}

namespace {

bool startsCodePoint(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

std::size_t codePoints(std::string_view utf8) { return static_cast<std::size_t>(std::ranges::count_if(utf8, startsCodePoint)); }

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
    if (c.shown.find("\xEF\xBF\xBD") != std::string::npos) return std::uint64_t{1} << 42;
    if (c.bytes.size() == 2 && isLeadByte(c.bytes[0]) && utf8ToCp932(c.shown, Conversion::Strict) != c.bytes)
        return std::uint64_t{1} << 21;
    return codePoints(c.shown);
}

std::vector<EditRun> matchEdit(const std::vector<LoadedCharacter>& loaded, std::string_view utf8) {
    const auto matchesAt = [&](std::size_t k, std::size_t at) {
        return !loaded[k].shown.empty() && utf8.substr(at).starts_with(loaded[k].shown);
    };
    // The unchanged start needs no table. The end is left to the table, which keeps the earliest
    // of alike characters, so text typed at the end after a name like the one before it stays
    // the typed one; only a table too large for the text trims the end too.
    std::size_t head = 0, from = 0;
    while (head < loaded.size() && matchesAt(head, from)) from += loaded[head++].shown.size();
    std::size_t tail = loaded.size(), to = utf8.size();
    const auto codePointsBetween = [&] { return codePoints(utf8.substr(from, to - from)); };
    if ((tail - head + 1) * (codePointsBetween() + 1) > detail::kMostCells)
        while (tail > head && !loaded[tail - 1].shown.empty() && utf8.substr(from, to - from).ends_with(loaded[tail - 1].shown))
            to -= loaded[--tail].shown.size();

    EditRuns runs;
    runs.keep(0, head);
    // The middle's code points: starts[u] is where the u-th begins, starts[m] its end.
    std::vector<std::size_t> starts;
    for (std::size_t at = from; at < to;) {
        starts.push_back(at);
        do ++at;
        while (at < to && !startsCodePoint(utf8[at]));
    }
    const std::size_t m = starts.size();
    starts.push_back(to);
    const std::size_t n = tail - head;
    if ((n + 1) * (m + 1) > detail::kMostCells) {
        runs.type(utf8.substr(from, to - from));
    } else {
        // The code point after a match of loaded character `a` from code point `b`, or npos.
        const auto matchEnd = [&](std::size_t a, std::size_t b) -> std::size_t {
            if (b >= m || !matchesAt(head + a, starts[b])) return std::string_view::npos;
            const auto end = std::lower_bound(starts.begin() + static_cast<std::ptrdiff_t>(b), starts.end(),
                                              starts[b] + loaded[head + a].shown.size());
            if (end == starts.end() || *end != starts[b] + loaded[head + a].shown.size()) return std::string_view::npos;
            return static_cast<std::size_t>(end - starts.begin());
        };
        std::size_t b = 0;
        for (const detail::Kept& k : detail::align(n, m, matchEnd, [&](std::size_t a) { return detail::keptWorth(loaded[head + a]); })) {
            runs.type(utf8.substr(starts[b], starts[k.first] - starts[b]));
            runs.keep(head + k.loaded);
            b = k.last;
        }
        runs.type(utf8.substr(starts[b], to - starts[b]));
    }
    runs.keep(tail, loaded.size());
    return runs.take();
}

namespace {

// The CP932 of the edit from `characters` to `utf8`, where it reads back as the box shows it.
std::optional<std::string> joinedEdit(const std::vector<LoadedCharacter>& characters, std::string_view utf8) {
    const std::vector<EditRun> runs = matchEdit(characters, utf8);
    // A character in a code other than the one typing it gives, deleted where an alike one is
    // typed (moved, or the match took the other of two), lends the typed one its bytes.
    std::vector<bool> kept(characters.size(), false);
    for (const EditRun& run : runs)
        for (std::size_t k = run.first; k < run.last; ++k) kept[k] = true;
    std::vector<std::size_t> lenders;
    for (std::size_t k = 0; k < characters.size(); ++k)
        if (!kept[k] && characters[k].shown.find("\xEF\xBF\xBD") == std::string::npos && detail::keptWorth(characters[k]) > codePoints(characters[k].shown))
            lenders.push_back(k);
    std::string stored, reads;
    for (const EditRun& run : runs) {
        for (std::size_t k = run.first; k < run.last; ++k) {
            stored += characters[k].bytes;
            reads += characters[k].shown;
        }
        for (std::size_t at = 0; at < run.typed.size();) {
            std::size_t end = at + 1;
            while (end < run.typed.size() && !startsCodePoint(run.typed[end])) ++end;
            const std::string_view character = std::string_view(run.typed).substr(at, end - at);
            at = end;
            if (const auto lender = std::ranges::find_if(lenders, [&](std::size_t k) { return characters[k].shown == character; });
                lender != lenders.end()) {
                stored += characters[*lender].bytes;
                reads += character;
                lenders.erase(lender);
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

std::optional<std::string> editedToCp932(std::string_view loaded, std::string_view utf8) {
    if (toUtf8(loaded) == utf8) return std::string(loaded);
    std::vector<LoadedCharacter> characters = cp932Characters(loaded);
    if (auto stored = joinedEdit(characters, utf8)) return stored;
    // A lead byte cut from its trail pairs with anything after it. Where the text reads the
    // same with it deleted and an alike stand-in kept instead, that is the reading taken.
    if (characters.empty() || characters.back().bytes.size() != 1 || !isLeadByte(characters.back().bytes[0])) return std::nullopt;
    characters.back().shown.clear();
    return joinedEdit(characters, utf8);
}

std::size_t prefixLength(std::string_view cp932, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < cp932.size()) {
        std::size_t width = (isLeadByte(cp932[i]) && i + 1 < cp932.size()) ? 2 : 1;
        if (i + width > maxBytes) break;
        i += width;
    }
    return i;
}

std::string_view truncate(std::string_view cp932, std::size_t maxBytes) {
    return cp932.substr(0, prefixLength(cp932, maxBytes));
}

std::size_t findSeparator(std::string_view cp932, char separator, std::size_t from) {
    std::size_t i = 0;
    while (i < cp932.size()) {
        if (i >= from && cp932[i] == separator) return i;
        i += (isLeadByte(cp932[i]) && i + 1 < cp932.size()) ? 2 : 1;
    }
    return std::string_view::npos;
}

std::size_t findLastSeparator(std::string_view cp932, char separator) {
    std::size_t found = std::string_view::npos;
    std::size_t i = 0;
    while (i < cp932.size()) {
        if (cp932[i] == separator) found = i;
        i += (isLeadByte(cp932[i]) && i + 1 < cp932.size()) ? 2 : 1;
    }
    return found;
}

}  // namespace platform::text
