#pragma once
// The 60-byte logical-font record the player keeps for its caption font and each song's lyric
// font (height, width, escapement, orientation, weight as 32-bit little-endian values; italic,
// underline, strike-out, character set, output precision, clip precision, quality,
// pitch-and-family as bytes; a 32-byte face name in CP932), its 120-character text coding in
// the per-disc file, and the eight-digit hex colour texts.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelcdn {

inline constexpr std::size_t kFontRecordBytes = 60;
inline constexpr std::size_t kFontTextChars = 2 * kFontRecordBytes;
inline constexpr std::size_t kFaceNameBytes = 32;

struct FontRecord {
    std::array<std::uint8_t, kFontRecordBytes> bytes{};

    std::int32_t height() const { return field(0); }
    std::int32_t width() const { return field(4); }
    std::int32_t weight() const { return field(16); }
    bool italic() const { return bytes[20] != 0; }
    bool underline() const { return bytes[21] != 0; }
    bool strikeOut() const { return bytes[22] != 0; }
    std::uint8_t charSet() const { return bytes[23]; }
    // The face name up to its first NUL (CP932 bytes).
    std::string faceName() const;

    static FontRecord make(std::int32_t height, std::int32_t width, std::int32_t weight, std::uint8_t charSet,
                           std::uint8_t pitchAndFamily, std::string_view faceCp932);

    friend bool operator==(const FontRecord&, const FontRecord&) = default;

private:
    std::int32_t field(std::size_t at) const {
        return static_cast<std::int32_t>(std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
                                         std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24);
    }
};

// The fixed-pitch font the player uses for lyrics by default ("Terminal", 16 pixels).
FontRecord oemFixedFont();
// The font of the captions by default ("System", 16 pixels).
FontRecord systemFont();

// Each byte b as the two characters 0x40 + (b >> 4) and 0x40 + (b & 15).
std::string encodeFontText(const FontRecord& font);
// The record from its text; nullopt unless the text is exactly 120 characters of 0x40..0x4F.
std::optional<FontRecord> decodeFontText(std::string_view text);

// Colours are 0x00BBGGRR values written as eight upper-case hex digits.
std::string colorText(std::uint32_t color);
// `hex8_to_int`: exactly eight hex digits (either case); anything else is missing.
std::optional<std::uint32_t> hex8_to_int(std::string_view text);

// The system colours the player falls back on: window text black, window white.
inline constexpr std::uint32_t kWindowTextColor = 0x00000000;
inline constexpr std::uint32_t kWindowColor = 0x00FFFFFF;

}  // namespace zelcdn
