// The compiler run: song layout, header, voices, title, parts, synchronisation and the log.

#include "mml_test_support.h"

#include "platform/text/cp932.h"

#include <gtest/gtest.h>

namespace synth::mml {
namespace {

using testing::compileText;
using testing::hex;
using testing::hexOf;
using testing::word;
using Song = std::vector<std::uint8_t>;

Song slice(const Song& song, std::size_t from, std::size_t count) {
    return {song.begin() + static_cast<std::ptrdiff_t>(from), song.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

TEST(MmlCompiler, CompleteExampleComesOutByteForByte) {
    const auto outcome = compileText("T120,192\r\nV0,piano\r\n!Test\r\nA o4 c4 d8\r\n");
    ASSERT_TRUE(outcome.song) << outcome.log;
    Song expected(677, 0xFF);
    const auto put = [&](std::size_t at, std::string_view bytes) {
        const auto b = hex(bytes);
        std::copy(b.begin(), b.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(0, "4B 56 58 4D 30 1C 00 90 00 01 FF 97 01 A5 01 FF");
    put(16, "9E 01");
    put(144, "90 01");
    put(400, "00 70 69 61 6E 6F 00");
    put(407, "04 54 65 73 74 FF");
    put(414, "24 30 26 18 FF");
    EXPECT_EQ(hexOf(*outcome.song), hexOf(expected));
    EXPECT_EQ(outcome.log,
              "Set $ Part .... 0 Macro is defined.\n"
              "Set V part .... 1 Voice setting.\n"
              "Set ! part .... Defined.\n"
              "Fin. 0A Part - Step      72 (      0)    \n"
              "Compile Completed. Object data is 677 bytes.\n");
    EXPECT_EQ(outcome.definitionReads, 0);
}

TEST(MmlCompiler, TextWithoutPartsHasNoChannels) {
    const auto outcome = compileText("; nothing but a comment\r\n");
    ASSERT_TRUE(outcome.song);
    const Song& song = *outcome.song;
    for (int slot = 0; slot < 64; ++slot) EXPECT_EQ(word(song, 16 + 2 * slot), 0xFFFF);
    EXPECT_EQ(word(song, 11), 0xFFFF);  // no title
    EXPECT_EQ(song.size(), 400u + 1 + 1 + 1 + 256);
    EXPECT_EQ(word(song, 13), 403);
    EXPECT_EQ(song[4], 48);
    EXPECT_EQ(word(song, 5), 28);
    EXPECT_EQ(outcome.log.find("Fin."), std::string::npos);
}

TEST(MmlCompiler, UnusedPartLeavesItsBytesUnreferenced) {
    const auto outcome = compileText("V0,p\r\nA v 100\r\nB c4\r\n");
    ASSERT_TRUE(outcome.song) << outcome.log;
    const Song& song = *outcome.song;
    EXPECT_EQ(word(song, 16), 0xFFFF);
    // Entry 00 'p' 00 at 400, the skipped byte at 403, then 0A's bytes and 0B right after them.
    EXPECT_EQ(hexOf(slice(song, 400, 9)), "00 70 00 FF 6D 64 24 30 FF");
    EXPECT_EQ(word(song, 18), 406);
    EXPECT_EQ(outcome.log.find("Fin. 0A"), std::string::npos);
}

TEST(MmlCompiler, RepeatPointWithNothingAfterItEndsThePart) {
    const auto ends = compileText("V0,p\r\nA c4 L\r\n");
    ASSERT_TRUE(ends.song);
    EXPECT_EQ(hexOf(slice(*ends.song, word(*ends.song, 16), 4)), "24 30 E5 FF");
    const auto repeats = compileText("V0,p\r\nA L c4\r\n");
    ASSERT_TRUE(repeats.song);
    EXPECT_EQ(hexOf(slice(*repeats.song, word(*repeats.song, 16), 4)), "79 24 30 FF");
    EXPECT_NE(repeats.log.find("Fin. 0A Part - Step      48 (     48)  "), std::string::npos) << repeats.log;
}

TEST(MmlCompiler, TempoLineSetsTimebaseAndTempo) {
    const auto outcome = compileText("T100 96\r\nV0,p\r\nA c t60\r\n");
    ASSERT_TRUE(outcome.song) << outcome.log;
    const Song& song = *outcome.song;
    EXPECT_EQ(song[4], 24);
    EXPECT_EQ(word(song, 5), 165600 / (100 * 24));
    // The default length is a quarter of the timebase; t uses the same formula.
    EXPECT_EQ(hexOf(slice(song, word(song, 16), 5)), "A4 71 73 00 FF");
    // Only the first T line counts.
    const auto twice = compileText("T100,96\r\nT60,48\r\n");
    EXPECT_EQ((*twice.song)[4], 24);
}

TEST(MmlCompiler, TitleForms) {
    struct Case {
        std::string line;
        std::string bytes;  // from the title offset: length, text, 0xFF
        std::string log;
    };
    const Case cases[] = {
        {"!\"Song\"", "05 53 6F 6E 67 22 FF", "Defined.\n"},
        {"!  Two words ", "0A 54 77 6F 20 77 6F 72 64 73 20 FF", "Defined.\n"},
        {"!", "FF FF", "Skipped.\n"},
        {"!   ", "FF FF", "Skipped.\n"},
        {"!a\tb", "01 61 FF", "Defined.\n"},
    };
    for (const Case& c : cases) {
        const auto outcome = compileText(c.line + "\r\n");
        ASSERT_TRUE(outcome.song) << c.line;
        const Song& song = *outcome.song;
        EXPECT_EQ(word(song, 11), 400) << c.line;
        const auto expected = hex(c.bytes);
        EXPECT_EQ(hexOf(slice(song, 400, expected.size())), c.bytes) << c.line;
        EXPECT_NE(outcome.log.find("Set ! part .... " + c.log), std::string::npos) << outcome.log;
    }
    // A bare LF ends an empty title line as CR LF does.
    const auto bareLf = compileText("!\nA c\n");
    EXPECT_NE(bareLf.log.find("Skipped."), std::string::npos);
}

// A length byte of 255 would read as "no title": long titles are cut to 254 bytes, and never in
// the middle of a double-byte character.
TEST(MmlCompiler, LongTitleIsCutOnACharacterBoundary) {
    std::string title = "a";
    for (int i = 0; i < 150; ++i) title += "\x82\xA0";
    const auto outcome = compileText("!" + title + "\r\n");
    ASSERT_TRUE(outcome.song);
    const Song& song = *outcome.song;
    EXPECT_EQ(song[400], 253);
    EXPECT_EQ(song[400 + 1 + 253], 0xFF);
    const std::string_view kept(reinterpret_cast<const char*>(song.data()) + 401, 253);
    EXPECT_EQ(kept, title.substr(0, 253));
    const auto exact = compileText("!" + std::string(254, 'x') + "\r\n");
    EXPECT_EQ((*exact.song)[400], 254);
}

TEST(MmlCompiler, VoiceLinesWriteEntriesAndNoteValues) {
    const auto outcome = compileText("V3,piano\\48\r\nV 7, : bass ; x\r\nA @3 c @7 d\r\n");
    ASSERT_TRUE(outcome.song) << outcome.log;
    const Song& song = *outcome.song;
    EXPECT_EQ(song[9], 2);
    EXPECT_EQ(word(song, 144), 400);
    EXPECT_EQ(word(song, 146), 407);
    EXPECT_EQ(word(song, 148), 0xFFFF);
    EXPECT_EQ(hexOf(slice(song, 400, 13)), "03 70 69 61 6E 6F 00 07 62 61 73 73 00");
    const std::size_t notes = word(song, 13);
    EXPECT_EQ(song.size(), notes + 256);
    EXPECT_EQ(song[notes + 3], 48);
    EXPECT_EQ(song[notes + 7], 0xFF);
    EXPECT_NE(outcome.log.find("2 Voice setting.\n"), std::string::npos);
}

TEST(MmlCompiler, DefinedButUnusedVoicesAreWarnedAbout) {
    const auto outcome = compileText("V1,a\r\nV0,b\r\nV200,c\r\nA c\r\n");
    ASSERT_TRUE(outcome.song);
    EXPECT_NE(outcome.log.find("Warning ... voice   1 is not used.\nWarning ... voice 200 is not used.\n"),
              std::string::npos)
        << outcome.log;
}

TEST(MmlCompiler, VoicesUsedButNotDefinedComeFromTheVoiceDefinitionFile) {
    const std::string definitions =
        "; voices\r\n*program\r\n0 1 2\r\n*pcmfile\r\n5 organ \\60\r\n7 flute\r\n*drum\r\n6 never\r\n";
    const auto outcome = compileText("A @5 c @6 d @7 e\r\n", definitions);
    ASSERT_TRUE(outcome.song) << outcome.log;
    const Song& song = *outcome.song;
    EXPECT_EQ(outcome.definitionReads, 1);
    EXPECT_EQ(song[9], 2);
    // Parts from 401 (after the skipped byte at 400): 73 05 A4 73 06 A6 73 07 A8 FF, the byte
    // after the parts, then one byte before the entries.
    EXPECT_EQ(word(song, 16), 401);
    EXPECT_EQ(word(song, 144), 413);
    EXPECT_EQ(hexOf(slice(song, 413, 14)), "05 6F 72 67 61 6E 00 07 66 6C 75 74 65 00");
    EXPECT_EQ(song[427], 0xFF);  // after the entries
    EXPECT_EQ(word(song, 13), 429);
    EXPECT_EQ(song[429 + 5], 60);
    EXPECT_EQ(song.size(), 429u + 256);
    EXPECT_NE(outcome.log.find("Analyze config-file ... \nWarning ... voice   6 is not defined.\n"), std::string::npos)
        << outcome.log;
}

// The voice table has 128 slots: 127 V lines and one voice from the definition file fill it; a
// second one is refused instead of overwriting the first voice entry.
TEST(MmlCompiler, VoiceTableHoldsAtMost128Voices) {
    std::string text;
    for (int v = 0; v < 127; ++v) text += "V" + std::to_string(v) + ",v\r\n";
    const std::string definitions = "*pcmfile\r\n127 a\r\n128 b\r\n";
    const auto full = compileText(text + "A @127 c\r\n", definitions);
    ASSERT_TRUE(full.song) << full.log;
    EXPECT_EQ((*full.song)[9], 128);
    const auto over = compileText(text + "A @127 c @128 c\r\n", definitions);
    EXPECT_FALSE(over.song);
    EXPECT_NE(over.log.find("ERROR! Too many voice names\n128 b\n"), std::string::npos) << over.log;
}

TEST(MmlCompiler, VoiceDefinitionFileWithoutPcmfileSectionAddsNothing) {
    const auto outcome = compileText("A c\r\n", std::string("*program\r\n0 piano\r\n"));
    ASSERT_TRUE(outcome.song) << outcome.log;
    const Song& song = *outcome.song;
    EXPECT_EQ(song[9], 0);
    // Part at 401..402 (A4 FF), 403 after the parts, 404 before the entries, 405 before the table.
    EXPECT_EQ(word(song, 13), 406);
    EXPECT_EQ(outcome.log.find("Warning"), std::string::npos);
}

TEST(MmlCompiler, WaitIsFilledWithRestsUpToTheSend) {
    const auto outcome = compileText("V0,p\r\nA c4 w d4\r\nB r2 s A\r\n");
    ASSERT_TRUE(outcome.song) << outcome.log;
    const Song& song = *outcome.song;
    EXPECT_EQ(hexOf(slice(song, word(song, 16), 7)), "24 30 75 30 26 30 FF");
    EXPECT_EQ(hexOf(slice(song, word(song, 18), 3)), "75 60 FF");
    EXPECT_NE(outcome.log.find("Fin. 0A Part - Step unknown,w is found.  "
                               "Fin. 0B Part - Step      96 (      0)  \n"
                               "Analyze sync-command ... \n"
                               "Wait 0A Part - Step     144 (      0)    \n"),
              std::string::npos)
        << outcome.log;
}

TEST(MmlCompiler, SendListReleasesOneWaitOfEachPart) {
    // 0A waits twice; 0C's first send releases the first wait of 0A and 0B, its second send the
    // second wait of 0A. Waits are filled in the order of their ticks.
    const auto outcome = compileText("V0,p\r\nA w c4 w d4\r\nB w e4\r\nC r4 s\"AB\" r4 s A\r\n");
    ASSERT_TRUE(outcome.song) << outcome.log;
    const Song& song = *outcome.song;
    EXPECT_EQ(hexOf(slice(song, word(song, 16), 9)), "75 30 24 30 26 30 FF 75 30") << outcome.log;
    EXPECT_EQ(hexOf(slice(song, word(song, 18), 5)), "75 30 28 30 FF");
}

TEST(MmlCompiler, SendTargetForms) {
    // A bank and '?', a lower-case list with banks: each releases the waits it names.
    const auto outcome = compileText("V0,p\r\n1A w c\r\n1B w d\r\n2C w e\r\nB r4 s1?\r\nC r8 s\"2c 1a\"\r\n");
    ASSERT_TRUE(outcome.song) << outcome.log;
    const Song& song = *outcome.song;
    EXPECT_EQ(hexOf(slice(song, word(song, 16 + 2 * 16), 4)), "75 18 A4 FF");  // 1A: the earlier send
    EXPECT_EQ(hexOf(slice(song, word(song, 16 + 2 * 17), 4)), "75 30 A6 FF");  // 1B
    EXPECT_EQ(hexOf(slice(song, word(song, 16 + 2 * 34), 4)), "75 18 A8 FF");  // 2C
}

TEST(MmlCompiler, SendAtTheSameTickInsertsNothing) {
    const auto outcome = compileText("V0,p\r\nA c4 w d4\r\nB r4 s A\r\n");
    ASSERT_TRUE(outcome.song);
    EXPECT_EQ(hexOf(slice(*outcome.song, word(*outcome.song, 16), 5)), "24 30 26 30 FF");
}

TEST(MmlCompiler, LongWaitsBecomeLoopsOfRests) {
    // 2 x 255 x 192 + 2 = 97,922 ticks: one loop of 255 loops of 255, 129 x 255, then 2.
    const auto outcome = compileText("V0,p\r\nA w c\r\nB [[r1]255]2 r~2 s A\r\n");
    ASSERT_TRUE(outcome.song) << outcome.log;
    const Song& song = *outcome.song;
    EXPECT_EQ(hexOf(slice(song, word(song, 16), 17)),
              "60 01 60 FF 75 FF 61 61 60 81 75 FF 61 75 02 A4 FF");
    // 0B's events moved with the insertion.
    EXPECT_EQ(word(song, 18), word(song, 16) + 17);
    EXPECT_EQ(song[word(song, 18)], 0x60);
}

// A part that plays nothing has nothing to delay: its wait must not push rests into the next
// part's events.
TEST(MmlCompiler, WaitOfAnUnusedPartDoesNotTouchTheNextPart) {
    const auto outcome = compileText("V0,p\r\nA w\r\nB c4\r\nC r4 s A\r\n");
    ASSERT_TRUE(outcome.song) << outcome.log;
    EXPECT_EQ(hexOf(slice(*outcome.song, word(*outcome.song, 18), 3)), "24 30 FF");
}

// Sends a part made before its wait are not delayed by the rests put in at the wait.
TEST(MmlCompiler, RestsAtAWaitDoNotMoveEarlierSendsOfThePart) {
    // 0A sends to 0B at tick 0 and then waits for 0C; 0B waits at 0 and must not rest.
    const auto outcome = compileText("V0,p\r\nA s B c4 w d4\r\nB w e4\r\nC r1 s A\r\n");
    ASSERT_TRUE(outcome.song) << outcome.log;
    const Song& song = *outcome.song;
    EXPECT_EQ(hexOf(slice(song, word(song, 18), 3)), "28 30 FF");
    EXPECT_EQ(hexOf(slice(song, word(song, 16), 7)), "24 30 75 90 26 30 FF");
}

TEST(MmlCompiler, MacrosAreExpandedInParts) {
    const auto outcome = compileText("$xc8d8\r\nV0,p\r\nA $x $x\r\n");
    ASSERT_TRUE(outcome.song) << outcome.log;
    EXPECT_EQ(hexOf(slice(*outcome.song, word(*outcome.song, 16), 9)), "24 18 26 18 24 18 26 18 FF");
    EXPECT_NE(outcome.log.find("Set $ Part .... 1 Macro is defined.\n"), std::string::npos);
}

TEST(MmlCompiler, PartsOfAllBanksGoToTheirSlots) {
    const auto outcome = compileText("V0,p\r\n3P c\r\n1[AC] d\r\n");
    ASSERT_TRUE(outcome.song) << outcome.log;
    const Song& song = *outcome.song;
    EXPECT_EQ(hexOf(slice(song, word(song, 16 + 2 * 63), 2)), "A4 FF");
    EXPECT_EQ(hexOf(slice(song, word(song, 16 + 2 * 16), 2)), "A6 FF");
    EXPECT_EQ(hexOf(slice(song, word(song, 16 + 2 * 18), 2)), "A6 FF");
    EXPECT_EQ(word(song, 16 + 2 * 17), 0xFFFF);
    EXPECT_NE(outcome.log.find("Fin. 1A Part"), std::string::npos);
    EXPECT_NE(outcome.log.find("Fin. 3P Part"), std::string::npos);
}

TEST(MmlCompiler, PartWithOnlyContentCommandsIsUsed) {
    // No time, but a tempo: the part is kept (channel 0's tempo commands set the song's tempo).
    const auto outcome = compileText("V0,p\r\nA t90\r\nB r4 v100\r\n");
    ASSERT_TRUE(outcome.song) << outcome.log;
    EXPECT_NE(word(*outcome.song, 16), 0xFFFF);
    EXPECT_NE(word(*outcome.song, 18), 0xFFFF);
}

}  // namespace
}  // namespace synth::mml
