// Font records coded as 120 characters of 0x40..0x4F, and the eight-digit colour texts: what
// round-trips, and what counts as missing.

#include "lyriccd/font_record.h"

#include <gtest/gtest.h>

namespace {

using namespace zelcdn;

TEST(FontRecord, EveryByteRoundTripsThroughItsText) {
    FontRecord r;
    for (std::size_t i = 0; i < kFontRecordBytes; ++i) r.bytes[i] = static_cast<std::uint8_t>(i * 37 + 5);
    const std::string text = encodeFontText(r);
    ASSERT_EQ(text.size(), kFontTextChars);
    for (char c : text) EXPECT_TRUE(c >= 0x40 && c <= 0x4F);
    EXPECT_EQ(decodeFontText(text), r);
    // A byte b is 0x40 + high nibble, 0x40 + low nibble.
    EXPECT_EQ(encodeFontText(FontRecord{}).substr(0, 4), "@@@@");
    EXPECT_EQ(text.substr(0, 4), "@E" "BJ");  // 0x05, 0x2A
}

TEST(FontRecord, TextsOfAnotherLengthOrOutsideTheRangeAreMissing) {
    const std::string good = encodeFontText(oemFixedFont());
    EXPECT_TRUE(decodeFontText(good));
    EXPECT_FALSE(decodeFontText(""));
    EXPECT_FALSE(decodeFontText(good.substr(0, 119)));
    EXPECT_FALSE(decodeFontText(good + "@"));
    for (char bad : {'?', 'P', 'a', '\0'}) {
        std::string t = good;
        t[57] = bad;
        EXPECT_FALSE(decodeFontText(t)) << int(bad);
    }
}

TEST(FontRecord, DefaultsNameTheirFacesAndFields) {
    const FontRecord oem = oemFixedFont();
    EXPECT_EQ(oem.faceName(), "Terminal");
    EXPECT_EQ(oem.height(), 16);
    EXPECT_EQ(oem.weight(), 400);
    EXPECT_EQ(systemFont().faceName(), "System");
    // A face name keeps room for its NUL and is not cut inside a double-byte character.
    const FontRecord longFace = FontRecord::make(12, 0, 700, 128, 0, std::string(30, 'a') + "\x82\xa0");
    EXPECT_EQ(longFace.faceName(), std::string(30, 'a'));
    EXPECT_EQ(longFace.bytes[59], 0);
}

TEST(ColourText, EightHexDigitsOnly) {
    EXPECT_EQ(colorText(0x00FFFFFF), "00FFFFFF");
    EXPECT_EQ(colorText(0x0012AB0C), "0012AB0C");
    struct Case {
        const char* text;
        std::optional<std::uint32_t> value;
    };
    for (const Case& c : {Case{"00FFFFFF", 0x00FFFFFFu}, Case{"0012ab0c", 0x0012AB0Cu}, Case{"FFFFFFFF", 0xFFFFFFFFu},
                          Case{"", std::nullopt}, Case{"0FFFFFF", std::nullopt}, Case{"00FFFFFF0", std::nullopt},
                          Case{"00FFFFFG", std::nullopt}, Case{" 0FFFFFF", std::nullopt}, Case{"-0000001", std::nullopt}})
        EXPECT_EQ(hex8_to_int(c.text), c.value) << c.text;
}

}  // namespace
