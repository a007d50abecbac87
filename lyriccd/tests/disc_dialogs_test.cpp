// The rules of the title, song-name and play-order dialogs without their windows: the song
// entries, the texts as they will be stored, and the order editor's limits and messages.

#include "lyriccd/disc_dialogs.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

namespace {

using namespace zelcdn;

TEST(SongEntries, TrackFromCharactersTwoAndThree) {
    struct Case {
        std::string entry;
        int track;
    };
    const Case cases[] = {
        {songEntry(3, "夜"), 3},
        {"<12> Second Song", 12},
        {"<07>", 7},
        {"<1x> bad", 0},
        {"", 0},
        {"<あい> 名前", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(songEntryTrack(c.entry), c.track) << c.entry;
    EXPECT_EQ(songEntry(3, "夜"), "<03> 夜");
}

// A song name typed on was converted to CP932 whole: one in bytes that are no CP932 text was
// refused for its stand-ins. Only what was typed is converted; what was left keeps its bytes.
TEST(SongEntries, TypedTextsAsStored) {
    std::string long80;
    for (int i = 0; i < 40; ++i) long80 += "あ";  // 80 CP932 bytes
    const std::string odd = "\x8B\xC8\xFF\x8B\xC8", twoCodes = "\xED\x40";  // 曲 FF 曲; 纊 (also FA 5C)
    struct Case {
        std::string loaded, typed;
        std::expected<std::string, UserTextRefusal> stored;
        const char* what;
    };
    const Case cases[] = {
        {"", "a\r\nb", "a  b", "line breaks as blanks"},
        // Cut before the character that did not fit, without a word.
        {"", long80, std::unexpected(UserTextRefusal::TooLong), "80 bytes"},
        {"", long80.substr(0, 3 * 39) + "x", platform::text::toCp932(long80).substr(0, 78) + "x", "79 bytes"},
        {platform::text::toCp932(long80), long80, platform::text::toCp932(long80), "80 bytes left as loaded"},
        {"", "ﾀｲﾄﾙ", "\xC0\xB2\xC4\xD9", "half-width kana"},
        {odd, "曲\uFFFD曲", odd, "left as loaded"},
        {odd, "曲\uFFFD曲版", odd + "\x94\xC5", "typed on at the end"},
        {twoCodes, "纊", twoCodes, "纊 left under the code it was loaded with"},
        {twoCodes, "纊版", twoCodes + "\x94\xC5", "纊 typed on at the end"},
        {odd, "曲\uFFFD曲\uFFFD", std::unexpected(UserTextRefusal::NotCp932), "a typed stand-in"},
        {twoCodes, "纊😀", std::unexpected(UserTextRefusal::NotCp932), "a typed emoji"},
    };
    for (const auto& c : cases) EXPECT_EQ(storedUserText(c.loaded, c.typed), c.stored) << c.what;
    EXPECT_EQ(userTextTooLongMessage("曲名"), "曲名が長すぎます。\n半角 79 文字、全角 39 文字までで入力して下さい。");
}

TEST(OrderEditorRules, AddDeleteLimitsAndOk) {
    OrderEditor e({"<01> A", "<02> B", "<03> C"}, {"<03> C", "<01> A"});
    EXPECT_EQ(e.ok().kind, OrderEditor::Ok::Kind::Unchanged);
    EXPECT_EQ(e.add(), std::string(kAddWhatMessage));
    EXPECT_EQ(e.remove(), std::string(kDeleteWhatMessage));
    EXPECT_FALSE(e.changed());

    // The same track again and again, up to 40 entries.
    e.selectDisc(1);
    while (e.orderEntries().size() < 40) ASSERT_EQ(e.add(), std::nullopt);
    EXPECT_EQ(e.add(), "40曲以上選択できません");
    EXPECT_EQ(e.orderEntries().size(), 40u);
    EXPECT_EQ(e.orderEntries()[2], "<02> B");
    EXPECT_EQ(e.orderEntries()[39], "<02> B");

    e.selectOrder(0);
    EXPECT_EQ(e.remove(), std::nullopt);
    EXPECT_EQ(e.orderEntries().front(), "<01> A");
    EXPECT_EQ(e.orderSelection(), std::nullopt) << "a deleted entry's selection is forgotten";
    EXPECT_EQ(e.remove(), std::string(kDeleteWhatMessage));
    e.selectOrder(100);
    EXPECT_EQ(e.orderSelection(), std::nullopt);
    e.selectDisc(std::nullopt);
    EXPECT_EQ(e.add(), std::string(kAddWhatMessage));

    e.removeAll();
    EXPECT_EQ(e.remove(), std::string(kNothingToDeleteMessage));
    const auto empty = e.ok();
    EXPECT_EQ(empty.kind, OrderEditor::Ok::Kind::Refused);
    EXPECT_EQ(empty.message, "１曲以上選んで下さい");

    e.discOrder();
    e.selectDisc(2);
    ASSERT_EQ(e.add(), std::nullopt);
    const auto ok = e.ok();
    ASSERT_EQ(ok.kind, OrderEditor::Ok::Kind::Changed);
    EXPECT_EQ(ok.order.count, 4);
    EXPECT_EQ((std::vector<int>(ok.order.entries.begin() + 1, ok.order.entries.begin() + 5)), (std::vector<int>{1, 2, 3, 3}));
}

}  // namespace
