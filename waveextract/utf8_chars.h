#pragma once
// Character counts over the program's UTF-8 texts, for rules given in characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace waveextract {

constexpr bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Number of characters (code points) in a UTF-8 text; a stray byte counts as one.
constexpr std::size_t charCount(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += isContinuationByte(c) ? 0 : 1;
    return n;
}

// Byte length of the first `chars` characters (the whole text when it has fewer).
constexpr std::size_t charPrefixBytes(std::string_view s, std::size_t chars) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < s.size(); ++i) {
        if (!isContinuationByte(s[i])) {
            if (seen == chars) break;
            ++seen;
        }
    }
    return i;
}

constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The text with its ASCII letters upper- or lower-cased (other bytes as they are).
inline std::string asciiUpperText(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiUpper(c);
    return out;
}
inline std::string asciiLowerText(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiLower(c);
    return out;
}

}  // namespace waveextract
