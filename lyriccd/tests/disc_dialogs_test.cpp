// The rules of the title, song-name and play-order dialogs without their windows: the song
// entries, the texts as they will be stored, and the order editor's limits and messages.

#include "lyriccd/disc_dialogs.h"

#include <gtest/gtest.h>

namespace {

using namespace zelcdn;

TEST(SongEntries, TrackFromCharactersTwoAndThreeNameFromTheSixth) {
    struct Case {
        std::string entry;
        int track;
        std::string name;
    };
    const Case cases[] = {
        {songEntry(3, "夜"), 3, "夜"},
        {"<12> Second Song", 12, "Second Song"},
        {"<07> ", 7, ""},
        {"<07>", 7, ""},
        {"<1x> bad", 0, "bad"},
        {"", 0, ""},
        {"<あい> 名前", 0, "名前"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(songEntryTrack(c.entry), c.track) << c.entry;
        EXPECT_EQ(songEntryName(c.entry), c.name) << c.entry;
    }
    EXPECT_EQ(songEntry(3, "夜"), "<03> 夜");
}

TEST(SongEntries, TypedTextsAsStored) {
    EXPECT_EQ(storedUserText("a\r\nb"), "a  b");
    std::string long80;
    for (int i = 0; i < 40; ++i) long80 += "あ";  // 80 CP932 bytes
    EXPECT_EQ(storedUserText(long80), long80.substr(0, 39 * 3)) << "cut before the character that does not fit";
    EXPECT_EQ(storedUserText("ﾀｲﾄﾙ"), "ﾀｲﾄﾙ");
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
