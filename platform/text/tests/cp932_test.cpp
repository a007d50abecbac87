#include "platform/text/cp932.h"

#include "platform/testing/run_tool.h"

#include <gtest/gtest.h>

using namespace platform::text;

namespace {
// "表" is 0x95 0x5C in CP932: its trail byte is a backslash.
const std::string kHyou = "\x95\x5C";
const std::string kKana = "\xB1\xB2";  // half-width ｱｲ
}  // namespace

TEST(Cp932, RoundTripsJapaneseAndAscii) {
    struct Case { std::string utf8; std::string cp932; };
    const Case cases[] = {
        {"abc", "abc"},
        {"表示", kHyou + "\x8E\xA6"},
        {"ｱｲ", kKana},
        {"\\", "\\"},                       // CP932 keeps 0x5C a backslash, unlike Shift_JIS
        {"～", "\x81\x60"},                 // Microsoft's mapping of the wave dash
        {"①", "\x87\x40"},                  // NEC extension
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToCp932(c.utf8, Conversion::Strict), c.cp932) << c.utf8;
        EXPECT_EQ(cp932ToUtf8(c.cp932, Conversion::Strict), c.utf8) << c.utf8;
    }
}

TEST(Cp932, StrictRefusesWhatCannotBeHeldLenientReplaces) {
    EXPECT_FALSE(utf8ToCp932("a\xF0\x9F\x8E\xB5z", Conversion::Strict));  // emoji
    EXPECT_EQ(utf8ToCp932("a\xF0\x9F\x8E\xB5z", Conversion::Lenient), "a?z");
    EXPECT_FALSE(cp932ToUtf8("a\x81", Conversion::Strict));  // truncated double-byte
    EXPECT_EQ(cp932ToUtf8("a\x81", Conversion::Lenient), "a\xEF\xBF\xBD");
    EXPECT_FALSE(cp932ToUtf8("\xFF", Conversion::Strict));
    EXPECT_EQ(toUtf8("x\xFFy"), "x\xEF\xBF\xBDy");
}

// What a box loaded from `loaded` and reading `utf8` stores (nullopt: refused).
struct EditCase {
    const char* what;
    std::string loaded;
    std::string utf8;
    std::optional<std::string> stored;
};

// A text box over a title in bytes that are no CP932 text shows stand-ins, which CP932 cannot
// hold: such a title left untouched was refused or stored changed.
TEST(Cp932, ATextLeftAsLoadedKeepsItsBytesAnEditedOneIsConverted) {
    const EditCase cases[] = {
        {"no CP932 text, untouched", "\xFF\xFE\x80one", toUtf8("\xFF\xFE\x80one"), "\xFF\xFE\x80one"},
        {"no CP932 text, edited at its end", "\xFF\xFE\x80one", toUtf8("\xFF\xFE\x80one") + "x", "\xFF\xFE\x80onex"},
        {"no CP932 text, retyped", "\xFF\xFE\x80one", "one", "one"},
        {"NEC's code of a character IBM's also has, untouched", "\xED\x40", "纊", "\xED\x40"},  // FA5C
        {"CP932 text, edited", kHyou, "表示", kHyou + "\x8E\xA6"},
        {"an emoji typed", "", "\xF0\x9F\x8E\xB5", std::nullopt},
        {"emptied", "\xFF", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(editedToCp932(c.loaded, c.utf8), c.stored) << c.what;
}

// A folder field over "曲" and bytes ff fe, edited by End and "sub/", was stored as the text it
// showed: 曲 in UTF-8 and two U+FFFD. Every run of loaded characters the edit left keeps its
// bytes, also between two edits (only one unchanged start and one end were kept, so a stand-in
// between two edits was refused as if typed); only typed runs are converted, and a typed run
// CP932 cannot hold (a stand-in typed or pasted, an emoji) is refused.
TEST(Cp932, EveryRunTheEditLeftKeepsItsBytes) {
    const std::string tk = "/tk/\x8B\xC8\xFF\xFE/";  // /tk/曲 ff fe/
    const std::string fffd = "\xEF\xBF\xBD";
    const std::string kyoku = "\x8B\xC8";  // 曲
    const EditCase cases[] = {
        {"typed at the end", tk, toUtf8(tk) + "sub/", tk + "sub/"},
        {"typed at the start", tk, "/x" + toUtf8(tk), "/x" + tk},
        {"typed between two stand-ins", "\xFF\xFE", fffd + "a" + fffd, "\xFF" "a" "\xFE"},
        {"a stand-in replaced", "a\xFF" "b", "axb", "axb"},
        {"a character deleted", tk, "/tk/" + fffd + fffd + "/", "/tk/\xFF\xFE/"},
        {"the end cut off", tk, "/tk/", "/tk/"},
        {"a trail byte 5c kept", kHyou + "\xFF", "表示" + fffd, kHyou + "\x8E\xA6\xFF"},
        {"a lead byte before a byte that cannot follow it: two characters", "\x81 z", fffd + " yz", "\x81 yz"},
        {"NEC's code kept beside an edit", "\xED\x40", "纊x", "\xED\x40x"},
        {"two edits around a stand-in", kyoku + "\xFF" + kyoku, "新曲" + fffd + "曲版",
         toCp932("新") + kyoku + "\xFF" + kyoku + toCp932("版")},
        {"two edits around a path's stand-in", "/tk/\xFF/t.sh", "/tkx/" + fffd + "/t.sh2", "/tkx/\xFF/t.sh2"},
        {"a character CP932 reads back as another", "", "〜", "\x81\x60"},
        {"a stand-in typed into the middle", tk, toUtf8(tk) + fffd, std::nullopt},
        {"a character CP932 lacks in the middle", tk, toUtf8(tk) + "\xF0\x9F\x8E\xB5", std::nullopt},
        {"a stand-in left alone beside an emoji", "\xFF", fffd + "\xF0\x9F\x8E\xB5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(editedToCp932(c.loaded, c.utf8), c.stored) << c.what;
}

// A name cut in the middle of a character ends in a lead byte whose trail is missing: text typed
// after it was appended to it, and the lead byte paired with the first typed byte into another
// character (歌 and a lone 82, then の, stored 89 cc 82 82 cc, read 歌ｂﾌ). A kept byte is never
// followed by a byte it would pair with; deleted, it pairs with nothing.
TEST(Cp932, AKeptLeadByteNeverPairsWithWhatFollowsIt) {
    const std::string uta = "\x89\xCC", lone = "\x82", fffd = "\xEF\xBF\xBD";
    std::string twelve;
    for (int i = 0; i < 12; ++i) twelve += lone + " ";
    const EditCase cases[] = {
        {"untouched", uta + lone, "歌" + fffd, uta + lone},
        {"typed after it", uta + lone, "歌" + fffd + "の", std::nullopt},
        {"a letter typed after it", "t" + lone, "t" + fffd + "x", std::nullopt},
        {"a space typed after it, which cannot follow it", "t" + lone, "t" + fffd + " ", "t" + lone + " "},
        {"typed before it", uta + lone, "歌x" + fffd, uta + "x" + lone},
        {"deleted, then typed", uta + lone, "歌の", uta + toCp932("の")},
        {"replaced", uta + lone, "歌x", uta + "x"},
        // Inside the text, where the edit leaves it before a byte that would pair with it, another
        // stand-in is kept in its place where there is one: the step refused, as it weighed again
        // only one at the end.
        {"inside, one of two stand-ins deleted with the space between", lone + " \xFF" + "a", fffd + "a", "\xFF" "a"},
        {"inside, the space after it deleted", lone + " a", fffd + "a", std::nullopt},
        {"inside, the space after it deleted, before a stand-in that cannot follow it", lone + " \xFF" + "a", fffd + fffd + "a",
         lone + "\xFF" "a"},
        // Of many, each deleted in turn, a few turns found none that may stay.
        {"inside, twelve of them and a stand-in after them", "x" + twelve + "\xFF a", "x" + fffd + "a", "x\xFF" "a"},
        // Where none may stay, none is kept: the last turn's read back as what they pair with
        // (82 80 as one stand-in), and two stand-ins were stored as one.
        {"inside, twelve of them before a space and 80 after them, each pairing with it", "x" + twelve + "\x80", "x" + fffd + fffd,
         std::nullopt},
        // Where a diff of the other characters matched the other of two alike (纊 typed again),
        // the stand-ins between the same characters paired in turn fixed one where it may not stay.
        {"inside, among stand-ins placed by the characters around them", "\xFF\x89\xFD\xDE\x82\xFD\xED\x40\xE0//",
         fffd + fffd + "∵" + fffd + fffd + "纊" + fffd + "/の纊//", "\xFF\xFD" + toCp932("∵") + "\x82\xFD\xED\x40\xE0/" + toCp932("の纊") + "//"},
    };
    for (const auto& c : cases) EXPECT_EQ(editedToCp932(c.loaded, c.utf8), c.stored) << c.what;
}

// The characters of loaded bytes read as the whole text reads, so the text compared with the
// edit is the text the box showed.
TEST(Cp932, TheCharactersOfLoadedBytesReadAsTheWhole) {
    std::string every;
    for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
    const std::string samples[] = {every, "\x81\x20", "\x85\x40x", "a\x81", kHyou + kKana, "\xFF\xFE\x8B\xC8"};
    for (const std::string& s : samples) {
        std::string bytes, shown;
        for (const auto& c : cp932Characters(s)) {
            EXPECT_FALSE(c.bytes.empty());
            bytes += c.bytes;
            shown += c.shown;
        }
        EXPECT_EQ(bytes, s);
        EXPECT_EQ(shown, toUtf8(s));
    }
}

TEST(Cp932, LeadBytes) {
    EXPECT_FALSE(isLeadByte('\x80'));
    EXPECT_TRUE(isLeadByte('\x81'));
    EXPECT_TRUE(isLeadByte('\x9F'));
    EXPECT_FALSE(isLeadByte('\xA0'));
    EXPECT_FALSE(isLeadByte('\xDF'));  // half-width katakana are single bytes
    EXPECT_TRUE(isLeadByte('\xE0'));
    EXPECT_TRUE(isLeadByte('\xFC'));
    EXPECT_FALSE(isLeadByte('\xFD'));
}

TEST(Cp932, TruncateNeverSplitsACharacter) {
    const std::string s = "a" + kHyou + "b";
    EXPECT_EQ(truncate(s, 0), "");
    EXPECT_EQ(truncate(s, 1), "a");
    EXPECT_EQ(truncate(s, 2), "a");       // would split 表
    EXPECT_EQ(truncate(s, 3), "a" + kHyou);
    EXPECT_EQ(truncate(s, 10), s);
    EXPECT_EQ(truncate(kKana, 1), "\xB1");  // half-width kana are one byte each
}

TEST(Cp932, SeparatorSearchStepsOverTrailBytes) {
    const std::string path = "C:\\" + kHyou + "\\x" + kHyou;  // C:\表\x表
    EXPECT_EQ(findLastSeparator(path), 5u);
    EXPECT_EQ(findSeparator(path, '\\', 3), 5u);
    EXPECT_EQ(findLastSeparator(kHyou), std::string_view::npos);
    EXPECT_EQ(findLastSeparator("a/b/c", '/'), 3u);
    // Ｃ is 82 62: its second byte and "y " read "by " by bytes.
    EXPECT_EQ(findText("\x82\x62y by x", "by "), 4u);
    EXPECT_EQ(findText("\x82\x62y ", "by "), std::string_view::npos);
    EXPECT_EQ(findText(path, kHyou + "\\"), 3u);
    EXPECT_EQ(splitAt("/a//b", '/'), (std::vector<std::string_view>{"", "a", "", "b"}));
}

// A first byte took whatever byte came after it as its second, also '/' or '.', which stand in
// no CP932 character there: a folder whose name ends in a lone 89 hid the '/' after it (qor
// looked for a project member beside its project by a name with a folder in it), and
// "\x89.exe" read "\uFFFDexe", its dot gone. A first byte pairs only with a byte that can follow it.
TEST(Cp932, ALeadBytePairsOnlyWithAByteThatCanFollowIt) {
    constexpr std::size_t none = std::string_view::npos;
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string bytes;
        std::size_t lastSlash, firstDot;
        std::string shown;
        std::size_t characters;
        std::string firstThreeBytes;  // truncate(bytes, 3)
    };
    const Case cases[] = {
        {"x/\x89/B.QOR", 3, 5, "x/" + fffd + "/B.QOR", 9, "x/\x89"},
        {"\x89.exe", none, 1, fffd + ".exe", 5, "\x89.e"},
        {"x\x89y", none, none, "x謁", 2, "x\x89y"},  // 89 79 is a character
        {"\x89\x7f.", none, 2, fffd + "\x7f.", 3, "\x89\x7f."},
        {kHyou + "/.", 2, 3, "表/.", 3, kHyou + "/"},  // 5c follows a first byte
        {"\x89", none, none, fffd, 1, "\x89"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(findLastSeparator(c.bytes, '/'), c.lastSlash);
        EXPECT_EQ(findText(c.bytes, "."), c.firstDot);
        EXPECT_EQ(toUtf8(c.bytes), c.shown);
        EXPECT_EQ(cp932Characters(c.bytes).size(), c.characters);
        EXPECT_EQ(truncate(c.bytes, 3), c.firstThreeBytes);
    }
}

// Past a size the whole middle of an edited text counted as typed, so a long title with one
// stand-in edited at both ends was refused; and a character in another code moved past its
// neighbour lost its code. The edit is found by a diff first, at any size a box holds.
TEST(Cp932, ALongTextKeepsWhatTheEditLeftAndAMovedCharacterKeepsItsCode) {
    const std::string fffd = "\xEF\xBF\xBD";
    std::string title(1200, 'a');
    title += "\xFF";
    title += std::string(247, 'b');
    std::string song;
    for (int i = 0; i < 1000; ++i) song += "\x8B\xC8\x89\xCC";  // 曲歌
    song += "\xED\x40\xFF";
    for (int i = 0; i < 499; ++i) song += "\x8B\xC8\x89\xCC";
    const EditCase cases[] = {
        {"1,448 characters with a stand-in, edited at both ends", title, "x" + toUtf8(title) + "y", "x" + title + "y"},
        {"3,000 characters with NEC's code and a stand-in, Q at Home and R at End", song, "Q" + toUtf8(song) + "R", "Q" + song + "R"},
        {"纊 in NEC's code moved after ≒", "\xED\x40\x87\x90", "≒纊", "\x87\x90\xED\x40"},
        {"two stand-ins, far apart, each kept", "\xFF" + std::string(5000, 'z') + "\xFE", fffd + "q" + std::string(5000, 'z') + "r" + fffd,
         "\xFFq" + std::string(5000, 'z') + "r\xFE"},
    };
    for (const auto& c : cases) EXPECT_EQ(editedToCp932(c.loaded, c.utf8), c.stored) << c.what;
}

// One stand-in deleted and another left: the stand-ins were kept in order only where the text
// showed as many as were loaded, else only by the match around each edit, so one moved further
// than a few characters, or any in a long text edited all over, counted as typed and the text was
// refused. Each stand-in the text shows now keeps one loaded, in order, the one whose neighbours
// it still stands beside.
TEST(Cp932, AStandInLeftWhereAnotherWasDeletedKeepsItsBytesAtAnyDistance) {
    const std::string fffd = "\xEF\xBF\xBD", bs(33, 'b');
    // 40 stand-ins in two codes, each before 曲歌 and 300 letters; the eleventh deleted, and one
    // letter in twenty typed over.
    std::string song, edited, stored;
    for (int i = 0; i < 40; ++i) {
        const std::string standIn = i % 3 == 0 ? "\xFF" : "\xFE", kanji = "\x8B\xC8\x89\xCC";
        std::string letters(300, static_cast<char>('a' + i % 26)), typedOver = letters;
        for (std::size_t c = 15; c < typedOver.size(); c += 20) typedOver[c] = 'Q';
        song += standIn + kanji + letters;
        edited += (i == 10 ? "" : fffd) + toUtf8(kanji) + typedOver;
        stored += (i == 10 ? "" : standIn) + kanji + typedOver;
    }
    // 8,000 stand-ins in five codes, each before three letters of its own, and a run of 333 of them
    // deleted: too many to weigh every pairing, and each one after the run was paired with one
    // within a few dozen of its place, so all of them took the bytes of another.
    std::string many, manyEdited, manyStored;
    for (int i = 0; i < 8000; ++i) {
        const std::string standIn(1, "\xFF\xFE\x80\xA0\xFD"[i % 5]);
        const std::string letters{static_cast<char>('a' + i % 26), static_cast<char>('a' + i / 26 % 26), static_cast<char>('a' + i / 676 % 26)};
        const bool deleted = i >= 1000 && i < 1333;
        many += standIn + letters;
        manyEdited += (deleted ? "" : fffd) + letters;
        manyStored += (deleted ? "" : standIn) + letters;
    }
    const EditCase cases[] = {
        // Which of the two was deleted cannot be told: of alike, the earliest is kept.
        {"ff fe and 33 letters, one deleted and one moved to the end", "\xFF\xFE" + bs, bs + fffd, bs + "\xFF"},
        {"the same with 32 letters", "\xFF\xFE" + bs.substr(1), bs.substr(1) + fffd, bs.substr(1) + "\xFF"},
        {"one of three deleted far from the others", "\xFF" + bs + "\xFE" + bs + "\x80", fffd + bs + bs + "x" + fffd,
         "\xFF" + bs + bs + "x\x80"},
        {"a long text edited all over, one stand-in deleted", song, edited, stored},
        {"thousands of stand-ins, a run of hundreds deleted", many, manyEdited, manyStored},
    };
    for (const auto& c : cases) EXPECT_EQ(editedToCp932(c.loaded, c.utf8), c.stored) << c.what;
}

// Text copied from some file managers and archives brings か and a combining voiced mark (U+3099)
// where a keyboard gives が: the step refused it, though CP932 has が. The text is taken in its
// composed form, but a character CP932 holds as it stands keeps its code (NFC would turn the
// angstrom sign, 81 f0, into Å, which CP932 lacks).
TEST(Cp932, DecomposedTextIsStoredInItsComposedForm) {
    const EditCase cases[] = {
        {"か and a voiced mark", "", "か\u3099", "\x82\xAA"},
        {"ハ and a semi-voiced mark after a kept character", "\x8B\xC8", "曲ハ\u309A", "\x8B\xC8\x83\x70"},
        {"= and a long solidus", "", "=\u0338", "\x81\x82"},
        {"the angstrom sign", "", "\u212B", "\x81\xF0"},
        {"a voiced mark after a letter", "", "a\u3099", std::nullopt},
        {"é decomposed", "", "e\u0301", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(editedToCp932(c.loaded, c.utf8), c.stored) << c.what;

    // Every double-byte character CP932 has, checked against Python's own tables: composed from
    // its canonical decomposition where NFC composes it, else left as it is.
    std::string codes, readings;
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        for (int trail = 0x40; trail <= 0xFC && isLeadByte(static_cast<unsigned char>(lead)); ++trail) {
            codes += static_cast<char>(lead);
            codes += static_cast<char>(trail);
        }
    for (const LoadedCharacter& c : cp932Characters(codes))
        if (c.shown != "\xEF\xBF\xBD") readings += c.shown + "\n";
    const auto python = testsupport::runTool(
        {"python3", "-c",
         "import sys, unicodedata as u\n"
         "for r in sys.stdin.read().splitlines():\n"
         "    d = u.normalize('NFD', r)\n"
         "    print(d if d != r and u.normalize('NFC', d) == r else '')\n"},
        {.input = readings});
    ASSERT_EQ(python.exitCode, 0) << python.err;
    const std::vector<std::string_view> characters = splitAt(readings, '\n'), decomposed = splitAt(python.out, '\n');
    ASSERT_EQ(decomposed.size(), characters.size());
    int composed = 0;
    for (std::size_t k = 0; k + 1 < characters.size(); ++k) {
        EXPECT_EQ(composedText(characters[k]), characters[k]);
        if (decomposed[k].empty()) continue;
        EXPECT_EQ(composedText(decomposed[k]), characters[k]);
        ++composed;
    }
    EXPECT_GE(composed, 50);  // the voiced and semi-voiced kana at least
}
