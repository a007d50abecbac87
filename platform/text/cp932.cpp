#include "platform/text/cp932.h"

#include <algorithm>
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
    Converter c("UTF-8", "CP932");
    return c.run(cp932, [mode](std::string& out, std::string_view in, std::size_t pos) -> std::size_t {
        if (mode == Conversion::Strict) return 0;
        out += "\xEF\xBF\xBD";
        // An unmapped double-byte code is one character; a stray byte is one.
        return (isLeadByte(in[pos]) && pos + 1 < in.size()) ? 2 : 1;
    });
}

std::optional<std::string> utf8ToCp932(std::string_view utf8, Conversion mode) {
    Converter c("CP932", "UTF-8");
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

std::optional<std::string> editedToCp932(std::string_view loaded, std::string_view utf8) {
    return editedToCp932(cp932Characters(loaded), utf8);
}

std::optional<std::string> editedToCp932(const std::vector<LoadedCharacter>& loaded, std::string_view utf8) {
    // The longest start, then the longest end of what remains, that read as loaded characters do.
    std::size_t head = 0, headText = 0;
    while (head < loaded.size() && utf8.substr(headText).starts_with(loaded[head].shown)) headText += loaded[head++].shown.size();
    std::size_t tail = loaded.size(), tailText = utf8.size();
    while (tail > head && utf8.substr(headText, tailText - headText).ends_with(loaded[tail - 1].shown))
        tailText -= loaded[--tail].shown.size();
    const auto middle = utf8ToCp932(utf8.substr(headText, tailText - headText), Conversion::Strict);
    if (!middle) return std::nullopt;
    std::string stored;
    for (std::size_t i = 0; i < head; ++i) stored += loaded[i].bytes;
    stored += *middle;
    for (std::size_t i = tail; i < loaded.size(); ++i) stored += loaded[i].bytes;
    return stored;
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
