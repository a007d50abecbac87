/*
 * Tests the play-list line helpers on byte strings. A line has four TAB-separated fields: name,
 * path, volume and feel. The tests cover checking and splitting such lines, the "!1 "…"!3 "
 * new-song marks, the artist after "by ", feel letters, titles read from MIDI bytes, a new line
 * for a file on disk, integer text parsing and list sorting. The smf helper builds the MIDI bytes
 * in memory. The new-line test writes real files, a FIFO and a link loop into a temporary folder.
 */
#include "jukebox/list_line.h"

#include "jukebox/file_names.h"
#include "jukebox/text_util.h"
#include "platform/files/files.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <random>

using namespace jukebox;
using platform::text::toCp932;
using testsupport::TempDir;

namespace {

// A Standard MIDI File head: MThd, then MTrk with the given events (delta 0 each).
std::string smf(std::initializer_list<std::pair<char, std::string>> metas) {
    // Each meta event is delta 0, FF, its type and a one-byte length followed by the text, so "My
    // Song" adds 4 + 7 = 11 bytes.
    std::string track;
    for (auto& [kind, text] : metas) {
        track += '\0';
        track += '\xFF';
        track += kind;
        track += static_cast<char>(text.size());
        track += text;
    }
    // The end-of-track meta event (FF 2F 00) closes the track, so the parser meets a proper end
    // after the given events.
    track += std::string("\0\xFF\x2F\0", 4);
    // The header is 18 bytes: "MThd", header length 6, format 0, one track, division 0x01E0 (480
    // ticks per quarter note), then "MTrk"; the track length follows.
    std::string out("MThd\0\0\0\x06\0\0\0\x01\x01\xE0MTrk", 18);
    // The track length is written big-endian as the standard requires; for the single "My Song"
    // event it is 11 + 4 = 15, giving 00 00 00 0F.
    std::uint32_t n = static_cast<std::uint32_t>(track.size());
    out += static_cast<char>(n >> 24);
    out += static_cast<char>(n >> 16);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n);
    return out + track;
}

}  // namespace

// A valid line has exactly three TABs and no other control byte, including an embedded NUL (kept
// by the 13-byte constructor); every field may be empty.
TEST(ListLine, CheckListLine) {
    struct Case { std::string line; bool ok; };
    const Case cases[] = {
        {"Song\t/m/a.mid\t+0\t1", true},
        {"Song\t/m/a.mid\t+0\t", true},                  // empty feel is accepted
        {toCp932("曲\t/m/表.mid\t-2\t0"), true},          // double-byte bytes are fine
        {"Song\t/m/a.mid\t+0", false},                    // two TABs
        {"Song\t/m/a.mid\t+0\t1\textra", false},          // four TABs
        {"", false},
        {"Song\r\t/m\t+0\t1", false},                     // control byte
        {std::string("So\0g\t/m\t+0\t1", 13), false},
        {"\x1F\t\t\t", false},
        {"\t\t\t", true},
    };
    // Printing the line names the failing case.
    for (const Case& c : cases) EXPECT_EQ(CheckListLine(c.line), c.ok) << c.line;
}

TEST(ListLine, SplitListLine) {
    struct Case { std::string line; PlayListLine expected; };
    // Fields the line does not reach keep what they held ("keep").
    const Case cases[] = {
        {"no tab", {"keep", "keep", "keep", "keep"}},
        {"Name\tpath only", {"Name", "keep", "keep", "keep"}},
        {"Name\t/p.mid\trest ignored", {"Name", "/p.mid", "+0", "keep"}},
        {"Name\t/p.mid\t-3\t2", {"Name", "/p.mid", "-3", "2"}},
        {"Name\t/p.mid\t+1\t", {"Name", "/p.mid", "+1", "1"}},
        {"Name\t/p.mid\t+1\t0\tmore", {"Name", "/p.mid", "+1", "0"}},
        {"\t\t\t", {"", "", "", "1"}},
    };
    for (const Case& c : cases) {
        // Prefilling with "keep" shows which fields SplitListLine leaves untouched. In these cases
        // a volume field not followed by a TAB comes out "+0", and an empty feel comes out "1".
        PlayListLine got{"keep", "keep", "keep", "keep"};
        SplitListLine(c.line, got.name, got.path, got.vol, got.feel);
        EXPECT_EQ(got.name, c.expected.name) << c.line;
        EXPECT_EQ(got.path, c.expected.path) << c.line;
        EXPECT_EQ(got.vol, c.expected.vol) << c.line;
        EXPECT_EQ(got.feel, c.expected.feel) << c.line;
    }
    // joinListLine is the inverse, joining the four fields with TABs.
    EXPECT_EQ(joinListLine("a", "b", "+0", "3"), "a\tb\t+0\t3");
}

// Only a real leading "!n " ages, from !1 to !2 to !3 and then removed. The test for a mark only
// asks whether the first three bytes occur in "!1 !2 !3 ", so "1 !" counts. "!1" alone has no
// three bytes and is not marked.
TEST(ListLine, NewSongMarks) {
    struct Case { std::string text; bool marked; std::string without; std::string aged; };
    const Case cases[] = {
        {"!1 Song", true, "Song", "!2 Song"},
        {"!2 Song", true, "Song", "!3 Song"},
        {"!3 Song", true, "Song", "Song"},
        {"1 !Song", true, "Song", "1 !Song"},   // any three bytes found in "!1 !2 !3 "
        {" !2Song", true, "Song", " !2Song"},
        {"!4 Song", false, "!4 Song", "!4 Song"},
        {"!1", false, "!1", "!1"},
        {"Song", false, "Song", "Song"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNewSongMarked(c.text), c.marked) << c.text;
        EXPECT_EQ(withoutNewSongMark(c.text), c.without) << c.text;
        EXPECT_EQ(agedNewSongMark(c.text), c.aged) << c.text;
    }
    // What remains is cut to 255 bytes without splitting a double-byte character.
    std::string longName = "!1 a";
    // After the mark the name is 'a' plus 200 two-byte characters, 401 bytes, well over the limit.
    for (int i = 0; i < 200; ++i) longName += toCp932("表");
    std::string cut = withoutNewSongMark(longName);
    // 1 + 127 × 2 = 255, so the cut falls exactly at a character end.
    EXPECT_EQ(cut.size(), 255u);  // 'a' + 127 double-byte characters
    EXPECT_EQ(cut.back(), '\\');  // trail byte of 表 ends a whole character
}

// The artist is the first word after "by ". The search is case-sensitive and walks whole
// double-byte characters, yet within single-byte text "by " may end another word. An empty string
// means "by " ended the name; nullopt means no match.
TEST(ListLine, Artists) {
    struct Case { std::string name; std::optional<std::string> artist; };
    const Case cases[] = {
        {"Song by Alice", "Alice"},
        {"!2 Song by Alice Cooper", "Alice"},       // only the first word counts
        {"Lullaby Bob sings", "Bob"},               // plain search: "Lullaby " holds "by "
        {"Song By Alice", std::nullopt},            // case-sensitive
        {"Song by ", ""},
        {"Song", std::nullopt},
        {toCp932("歌 by 山田 太郎"), toCp932("山田")},
        // Ｃ is 82 62: its second byte and "y " were found as "by ", and "Song" was the artist.
        {toCp932("ＡＢＣy Song by Tom"), "Tom"},
        {toCp932("ＡＢＣy Song"), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ArtistOf(c.name), c.artist) << c.name;
}

TEST(ListLine, FeelsAndLetters) {
    // Feels 0 to 3 have letters; 4 is out of range and gives '?'.
    EXPECT_EQ(feelLetter(0), 'L');
    EXPECT_EQ(feelLetter(3), 'R');
    EXPECT_EQ(feelLetter(4), '?');
    EXPECT_EQ(feelValue("2"), 2);
    EXPECT_EQ(feelValue("x"), std::nullopt);
    EXPECT_EQ(feelValue(""), std::nullopt);
    EXPECT_EQ(feelLabel(Feel::M), "普通かな?(M)");
}

// The title comes from whichever of a track-name (03) or text (01) meta event appears first.
// Control bytes are stripped. If nothing but blanks remains, the caller's file name is used.
TEST(ListLine, SmfTitles) {
    struct Case { const char* what; std::string bytes; std::string title; };
    // Lengths 10 and 13 are the LF and CR byte values, so the length byte must not be treated as a
    // line end.
    std::string ten(10, 'T'), thirteen(13, 'U');
    const Case cases[] = {
        {"track name", smf({{'\x03', "My Song"}}), "My Song"},
        {"text event", smf({{'\x01', "Text"}}), "Text"},
        {"track name before text event", smf({{'\x03', "Name"}, {'\x01', "Text"}}), "Name"},
        {"text event before track name", smf({{'\x01', "Text"}, {'\x03', "Name"}}), "Text"},
        {"neither", smf({}), "song.mid"},
        {"control bytes removed", smf({{'\x03', "A\tB\r\nC"}}), "ABC"},
        {"only blanks and controls", smf({{'\x03', " \x01 \x02"}}), "song.mid"},
        {"empty name", smf({{'\x03', ""}}), "song.mid"},
        // A length byte of 10 or 13 is a line end to a text reader; read as bytes it is a length.
        {"length 10", smf({{'\x03', ten}}), ten},
        {"length 13", smf({{'\x03', thirteen}}), thirteen},
        {"Japanese name", smf({{'\x03', toCp932("春の歌")}}), toCp932("春の歌")},
        {"truncated file", smf({{'\x03', "Cut"}}).substr(0, 27), "C"},
        {"empty file", "", "song.mid"},
    };
    for (const Case& c : cases) EXPECT_EQ(smfTitleFromBytes(c.bytes, "song.mid"), c.title) << c.what;

    // Meta events from byte 255 on are not looked at.
    std::string late(255, '\0');
    late += std::string("\xFF\x03\x04Late", 7);
    EXPECT_EQ(smfTitleFromBytes(late, "f.mid"), "f.mid");
    std::string early(254, '\0');
    early += std::string("\xFF\x03\x05" "Early", 8);
    EXPECT_EQ(smfTitleFromBytes(early, "f.mid"), "Early");
}

TEST(ListLine, NewLineForAMidiFile) {
    TempDir dir;
    auto file = dir.path() / "春.mid";
    ASSERT_TRUE(platform::files::writeFileAtomic(file, smf({{'\x03', "Spring"}})));
    // programPath turns the on-disk path into the jukebox's own path form, which newSongLine
    // expects.
    const std::string listPath = programPath(file.native());
    // A new line is always marked "!1 " with volume "+0" and feel 1.
    EXPECT_EQ(newSongLine(listPath), "!1 Spring\t" + listPath + "\t+0\t1");
    // Unreadable or missing file: the file name.
    // A FIFO held the title read until a writer came.
    ASSERT_EQ(::mkfifo((dir.path() / "管.mid").c_str(), 0644), 0);
    // The link points at itself, so opening it fails instead of reaching a file.
    std::filesystem::create_symlink("輪.mid", dir.path() / "輪.mid");  // a link loop
    for (const char* name : {"無い.mid", "管.mid", "輪.mid"}) {
        const std::string other = programPath((dir.path() / name).native());
        // The fallback name is the file name in CP932 form, with its mark.
        EXPECT_EQ(newSongLine(other), "!1 " + toCp932(name) + "\t" + other + "\t+0\t1");
    }
    // A TAB in the path would add a field, so no line is made.
    EXPECT_EQ(newSongLine("/a\tb.mid"), std::nullopt);
    EXPECT_TRUE(CheckListLine(*newSongLine(listPath)));
}

// Decimal may carry a sign and surrounding blanks. "0x" and "$" mean hexadecimal read as 32 bits,
// so $FFFFFFFF is −1. Decimal beyond int32 fails, but extra leading hex zeros are allowed when the
// value fits.
TEST(TextUtil, IntegerTexts) {
    struct Case { const char* text; std::optional<std::int32_t> value; };
    const Case cases[] = {
        {"0", 0}, {"12", 12}, {"-5", -5}, {"+5", 5}, {" 7 ", 7}, {"0x1F", 31}, {"0XfF", 255},
        {"$ff", 255}, {"$FFFFFFFF", -1}, {"0x", std::nullopt}, {"$", std::nullopt},
        {"12a", std::nullopt}, {"", std::nullopt}, {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN}, {"2147483648", std::nullopt}, {"$100000000", std::nullopt},
        {"$000000001", 1}, {"1 2", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseIntText(c.text), c.value) << c.text;
}

TEST(TextUtil, ListOrderFoldsAsciiCaseOnly) {
    std::vector<std::string> lines = {"banana", "Apple", "apple", "Cherry", "b", toCp932("ア"),
                                      toCp932("ヂ")};
    // Sorting folds only ASCII letter case, so "b" < "banana" < "Cherry" despite 'C' < 'b' in
    // bytes.
    sortListLines(lines);
    // "ア" (83 41) and "ヂ" (83 61) keep their byte order: trail bytes are not letters.
    EXPECT_EQ(lines, (std::vector<std::string>{"Apple", "apple", "b", "banana", "Cherry",
                                               toCp932("ア"), toCp932("ヂ")}));
    // CR LF, LF and CR each end a line. A final line end adds no empty last line, but the blank
    // line between the two CR LF pairs is kept.
    EXPECT_EQ(splitTextLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(splitTextLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
    // The extension check ignores case and accepts only ".mid", not ".midi".
    EXPECT_TRUE(isMidiFileName("x.Mid"));
    EXPECT_FALSE(isMidiFileName("x.midi"));
}

// 3000 lines of zero to five random pieces from a fixed seed, so failures repeat. The fast sort
// must give exactly what std::sort gives with listOrderLess.
TEST(TextUtil, FastSortAgreesWithTheComparison) {
    // Letters of both cases, double-byte characters whose trail bytes look like letters, TABs.
    const std::string pieces[] = {"a", "A", "b", "B", "\t", " ", "\x83" "A", "\x83" "a", "\x82\xA0", "z", "!1 "};
    std::mt19937 rng(5);
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) {
        std::string s;
        for (int n = static_cast<int>(rng() % 6); n > 0; --n) s += pieces[rng() % std::size(pieces)];
        lines.push_back(s);
    }
    std::vector<std::string> sorted = lines;
    sortListLines(sorted);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                               [](const std::string& a, const std::string& b) { return listOrderLess(a, b); }));
    std::vector<std::string> reference = lines;
    std::sort(reference.begin(), reference.end(),
              [](const std::string& a, const std::string& b) { return listOrderLess(a, b); });
    EXPECT_EQ(sorted, reference);
}
