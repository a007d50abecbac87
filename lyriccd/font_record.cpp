/*
 * Builds, reads and text-codes the 60-byte font record, and turns colours into and out of eight
 * hex digits. make writes little-endian int fields and the face into a zeroed array, and faceName
 * reads the face back. encodeFontText and decodeFontText map the whole array to 120 characters and
 * back, each byte becoming two characters from '@' (0x40) through 'O' (0x4F). The colour helpers
 * do not use the record.
 */
#include "lyriccd/font_record.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <cstdio>

namespace zelcdn {

std::string FontRecord::faceName() const {
    // The face starts at offset 28, after five 4-byte values (20 bytes) and eight 1-byte fields.
    const auto* face = reinterpret_cast<const char*>(bytes.data() + 28);
    // A face that fills all 32 bytes with no NUL comes back whole, because the loop stops at
    // kFaceNameBytes.
    std::size_t n = 0;
    while (n < kFaceNameBytes && face[n] != '\0') ++n;
    return std::string(face, n);
}

FontRecord FontRecord::make(std::int32_t height, std::int32_t width, std::int32_t weight, std::uint8_t charSet,
                            std::uint8_t pitchAndFamily, std::string_view faceCp932) {
    // The array starts zeroed, so the bytes make leaves alone (8 to 15, 20 to 22, 24 to 26) stay 0
    // and the face is NUL-padded.
    FontRecord r;
    // Writes the value low byte first: a height of -16 is 0xFFFFFFF0 as unsigned and lands as F0
    // FF FF FF.
    auto put = [&](std::size_t at, std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (std::size_t i = 0; i < 4; ++i) r.bytes[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
    };
    put(0, height);
    put(4, width);
    put(16, weight);
    r.bytes[23] = charSet;
    r.bytes[27] = pitchAndFamily;
    // The face keeps room for its terminating NUL and is cut on a character boundary.
    const auto face = platform::text::truncate(faceCp932, kFaceNameBytes - 1);
    // At most 31 bytes go into offsets 28 to 58, so byte 59 stays 0 and faceName always finds a
    // NUL.
    std::copy(face.begin(), face.end(), r.bytes.begin() + 28);
    return r;
}

FontRecord oemFixedFont() { return FontRecord::make(16, 8, 400, 128, 0x31, "Terminal"); }

FontRecord systemFont() { return FontRecord::make(16, 8, 400, 128, 0x22, "System"); }

std::string encodeFontText(const FontRecord& font) {
    std::string out;
    out.reserve(kFontTextChars);
    for (std::uint8_t b : font.bytes) {
        // Example: byte 0x3A becomes 'C' (0x43) and then 'J' (0x4A).
        out += static_cast<char>(0x40 + (b >> 4));
        out += static_cast<char>(0x40 + (b & 0x0F));
    }
    return out;
}

std::optional<FontRecord> decodeFontText(std::string_view text) {
    if (text.size() != kFontTextChars) return std::nullopt;
    // Only 0x40..0x4F is accepted, so the low nibble alone carries each character's value.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x40 && c <= 0x4F; })) return std::nullopt;
    FontRecord r;
    for (std::size_t i = 0; i < kFontRecordBytes; ++i) {
        const auto c1 = static_cast<unsigned>(text[2 * i]), c2 = static_cast<unsigned>(text[2 * i + 1]);
        // For "CJ", c1 << 4 is 0x430, the cast drops the 0x400 bit to leave 0x30, and OR with 0x0A
        // gives 0x3A.
        r.bytes[i] = static_cast<std::uint8_t>((c1 << 4) | (c2 & 0x0F));
    }
    return r;
}

std::string colorText(std::uint32_t color) {
    char buf[16];
    // %08X pads to eight upper-case digits, so 0x00FFFFFF is written "00FFFFFF".
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(color));
    return buf;
}

std::optional<std::uint32_t> hex8_to_int(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return std::nullopt;
        // Eight digits fill 32 bits exactly, so v cannot overflow; "00ff0000" gives 0x00FF0000.
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

}  // namespace zelcdn
