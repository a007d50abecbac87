#pragma once
// Code page 932 (Shift-JIS as Windows writes it) text: conversion to and from UTF-8 at the UI
// boundary, and byte-level helpers that respect double-byte characters.
//
// All lengths here are in CP932 bytes. A trail byte may be 0x5C ('\\') or 0x40..0x7E, so any
// byte search over CP932 text must step over double-byte characters (characterBytes).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

enum class Conversion {
    Strict,   // fail when the input cannot be represented
    Lenient,  // replace what cannot be represented ('?' into CP932, U+FFFD into UTF-8)
};

// CP932 bytes to UTF-8. Strict: nullopt on an invalid or truncated sequence.
std::optional<std::string> cp932ToUtf8(std::string_view cp932, Conversion mode);
// UTF-8 to CP932 bytes. Strict: nullopt when a character has no CP932 form or the UTF-8 is bad.
std::optional<std::string> utf8ToCp932(std::string_view utf8, Conversion mode);

// Lenient shorthands for display and for user input that must become file bytes.
std::string toUtf8(std::string_view cp932);
std::string toCp932(std::string_view utf8);

// One character of a text loaded from bytes: its bytes and the text it shows (UTF-8). A piece
// shown by another reading (a UTF-8 name inside a CP932 path) may be a whole name.
struct LoadedCharacter {
    std::string bytes;
    std::string shown;
};

// The characters of CP932 bytes as toUtf8 reads them: a double-byte character, or one byte.
std::vector<LoadedCharacter> cp932Characters(std::string_view cp932);

// One run of an edited text, in order: the loaded characters [first, last) left as they were, or,
// when first == last, text typed (UTF-8) where loaded characters were deleted or none stood.
struct EditRun {
    std::size_t first = 0, last = 0;
    std::string typed;
    bool kept() const { return first != last; }
};

// Appends the UTF-8 bytes of the code point `c`.
void appendUtf8(std::string& out, char32_t c);

// How many code points the UTF-8 text `utf8` has (a stray byte counts as one).
std::size_t codePoints(std::string_view utf8);

// `utf8` with each character and combining mark that canonical composition (NFC) joins into a
// character CP932 holds joined so: a kana and a voiced or semi-voiced mark (U+3099, U+309A) as
// text copied from some file managers and archives brings them, "=" and U+0338 as "≠", Cyrillic
// letters and their marks. Nothing else changes, so a character CP932 holds as it stands keeps
// its code (NFC would turn its "Å", U+212B, into U+00C5, which it lacks).
std::string composedText(std::string_view utf8);

// The edit that turns the characters `loaded` into the text `utf8`, matched as a whole: as many
// loaded characters as can be are kept, in order, so every run of them that the edit left is
// found, however many edits lie between. Stand-ins count first, as they cannot be typed back:
// every stand-in the text shows is kept, in order, where as many were loaded (where fewer are
// shown, those that stand between the same characters the edit left, else those whose
// neighbours the text still shows beside it; a lead byte whose trail was missing, only where
// what the text shows next cannot pair with it, if another can be kept there). The changed
// stretches are found by a diff (Myers' O(ND)), and only inside them, and where they lie close
// together, are the characters weighed, so the cost stays near linear in the text for a few
// edits. Where alike characters make the match ambiguous (one of two alike deleted, say), either
// reading will do: of those weighed, the earliest is kept. A text edited all over past the
// diff's work keeps what the diff found by then and its stand-ins.
std::vector<EditRun> matchEdit(const std::vector<LoadedCharacter>& loaded, std::string_view utf8);

// What a text box loaded from the CP932 bytes `loaded` stores now that it reads `utf8`, taken in
// its composed form (composedText). Every run
// of loaded characters the edit left keeps its bytes (bytes that are no CP932 text show with
// stand-ins that would not convert back, and two codes of one character come back as one); only
// the typed runs are converted to CP932, strictly, but for a character typed where an alike one
// in another code was deleted (moved, say), which keeps that one's bytes. A typed character is
// stored as CP932 writes it, also where that reads back as a neighbour of it: "〜" as 81 60, which
// reads "～", and "¥" as 5c, which reads "\", as refusing them would leave common characters
// untypeable. nullopt when CP932 cannot hold a typed run (a stand-in typed, or a character it
// lacks), or when the result would read back otherwise than so: a kept lead byte whose trail was
// missing pairs with a byte after it that can follow it, where no alike stand-in can be kept in
// its place (the text is matched again without it, a few times at most).
std::optional<std::string> editedToCp932(std::string_view loaded, std::string_view utf8);

// True when `bytes` are well-formed UTF-8, as Unicode's table of byte sequences gives it: no
// overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(std::string_view bytes);

// A file or folder name as the user reads it (UTF-8): its bytes when they are UTF-8, otherwise
// read as CP932 (names that Windows programs wrote). Opening still uses the bytes themselves.
std::string nameForDisplay(std::string_view name);
// A path as the user reads it: each '/'-separated part as nameForDisplay shows it, so a CP932
// folder inside a UTF-8 one reads right ('/' is never a trail byte).
std::string pathForDisplay(std::string_view path);
// The same for a std::filesystem::path (anything whose native() gives its bytes).
template <class Path>
    requires requires(const Path& p) { std::string_view(p.native()); }
std::string pathForDisplay(const Path& path) {
    return pathForDisplay(std::string_view(path.native()));
}

// True for the first byte of a double-byte CP932 character (0x81..0x9F, 0xE0..0xFC).
constexpr bool isLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
constexpr bool isLeadByte(char c) { return isLeadByte(static_cast<unsigned char>(c)); }

// True for a byte that can follow a first byte in a double-byte character (0x40..0x7E,
// 0x80..0xFC): never a control character, a blank, '/', '.', a digit, '*' or '?'.
constexpr bool isTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// How many bytes the CP932 character at `at` has: two where a first byte is followed by a byte
// that can follow it, else one (a first byte without one stands alone and reads as a stand-in).
constexpr std::size_t characterBytes(std::string_view cp932, std::size_t at) {
    return isLeadByte(cp932[at]) && at + 1 < cp932.size() && isTrailByte(static_cast<unsigned char>(cp932[at + 1])) ? 2 : 1;
}

// The longest prefix of at most maxBytes bytes that does not split a double-byte character.
std::size_t prefixLength(std::string_view cp932, std::size_t maxBytes);
std::string_view truncate(std::string_view cp932, std::size_t maxBytes);

// Index of the last `separator` that is a character of its own (not the trail byte of a
// double-byte character), or npos.
std::size_t findLastSeparator(std::string_view cp932, char separator = '\\');

// Index of the first such separator at or after `from`, or npos.
std::size_t findSeparator(std::string_view cp932, char separator, std::size_t from = 0);

// Where `what` first stands in `cp932` at or after `from` as whole characters, or npos: a
// double-byte character's second byte may be an ASCII letter or '\\', and is no match's start.
std::size_t findText(std::string_view cp932, std::string_view what, std::size_t from = 0);

// The pieces of `bytes` between each `separator` (a path's names at '/', a text's lines at '\n':
// bytes that are never a CP932 second byte); n separators give n + 1 pieces.
std::vector<std::string_view> splitAt(std::string_view bytes, char separator);

}  // namespace platform::text
