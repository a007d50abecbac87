// The reader: line heads, comment blocks, blanks and comments in bodies, numbers, lengths, macros.

#include "synth/mml/mml_error.h"
#include "synth/mml/mml_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace synth::mml {
namespace {

// The text is copied byte for byte, so the "\r\n" line ends and any 0x1A byte reach the reader
// unchanged.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The characters a part reads, up to its end mark, with blanks and comments skipped.
std::string partStream(std::string_view text, char letter, char bank = '0') {
    const auto source = bytes(text);
    MmlReader reader(source);
    // Macros are defined from the whole text before the section starts, which is why a macro
    // defined on a later line can be called earlier.
    reader.defineMacros();
    reader.beginSection(letter, bank);
    std::string out;
    for (int c = reader.nextChar(); c != MmlReader::kEndMark; c = reader.nextChar()) {
        // The '$' is not part of the stream: callMacro reads the name after it and makes the
        // macro's body the next characters, so "A c $x d" with x defined as "gg" gives "cggd".
        if (c == '$') {
            reader.callMacro();
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

// Returns the code of the MmlError the action throws, or -1 when the action returns normally;
// other exceptions pass through to the test.
int errorOf(auto&& action) {
    try {
        action();
    } catch (const MmlError& error) {
        return error.code;
    }
    return -1;
}

// Each head is tried against all 64 parts, and a part must read "x" exactly when it is in the
// case's list. The cases show that a bank digit applies only to the letter after it ("1AB" is 1A
// and 0B) unless brackets group the letters, and that a lowercase letter or a leading ';' or '%'
// selects nothing.
TEST(MmlReader, LineHeadsSelectParts) {
    struct Case {
        std::string_view head;
        std::vector<std::string_view> parts;  // bank digit and letter
    };
    const Case cases[] = {
        {"A", {"0A"}},
        {"AB", {"0A", "0B"}},
        {"1A", {"1A"}},
        {"1AB", {"1A", "0B"}},
        {"1[AB]", {"1A", "1B"}},
        {"12A", {"1A", "2A"}},
        {"A1B", {"0A", "1B"}},
        {"A%", {"0A"}},
        {"%A", {}},
        {"3P", {"3P"}},
        {"a", {}},
        {";A", {}},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(c.head) + " x\r\n";
        // A part number maps to a bank digit and a letter: part 37 is bank '2' (37 / 16) and
        // letter 'F' (37 % 16 = 5).
        for (int part = 0; part < 64; ++part) {
            const char bank = static_cast<char>('0' + part / 16);
            const char letter = static_cast<char>('A' + part % 16);
            const std::string name{bank, letter};
            const bool expected = std::ranges::find(c.parts, name) != c.parts.end();
            EXPECT_EQ(partStream(text, letter, bank) == "x", expected) << "head " << c.head << " part " << name;
        }
    }
}

// The character right after the letters is consumed as the head's end, so without a blank the
// first body character is lost.
TEST(MmlReader, HeadEndsAfterTheFirstNonHeadCharacter) {
    EXPECT_EQ(partStream("Acde\r\n", 'A'), "de");  // the c is lost
    EXPECT_EQ(partStream("A cde\r\n", 'A'), "cde");
}

// With '?', bank 0 always reads the line, but bank 2 reads it only after a line headed 2C has come
// before it.
TEST(MmlReader, QuestionHeadSelectsOtherBanksOnlyAfterAnEarlierLine) {
    EXPECT_EQ(partStream("? c\r\n", 'C', '0'), "c");
    EXPECT_EQ(partStream("? c\r\n", 'C', '2'), "");
    EXPECT_EQ(partStream("2C d\r\n? c\r\n", 'C', '2'), "dc");
    EXPECT_EQ(partStream("? c\r\n2C d\r\n", 'C', '2'), "d");
}

TEST(MmlReader, PartTextIsTheBodiesOfItsLinesInFileOrder) {
    const std::string_view text = "A c d ; comment\r\nB e\r\nAB f /* inline */ g\r\nA\ta\r\n";
    EXPECT_EQ(partStream(text, 'A'), "cdfga");
    EXPECT_EQ(partStream(text, 'B'), "efg");
}

TEST(MmlReader, CommentBlocksAtLineStartsSpanUpToALineStartingWithStar) {
    // A "/*" at the start of a line opens a block even when the line closes it again.
    EXPECT_EQ(partStream("A c\r\n/* x */\r\nA d\r\n* end\r\nA e\r\n", 'A'), "ce");
    // After a head the same text is an ordinary comment.
    EXPECT_EQ(partStream("A c /* x */ d\r\nA e\r\n", 'A'), "cde");
    // An inline comment may run over the part's following lines.
    EXPECT_EQ(partStream("A c /* x\r\nB q\r\nA y */ d\r\n", 'A'), "cd");
}

// '%' heads do not remove characters from the stream: the reader still returns them and only the
// globalSkip flag changes, here while "d" is read.
TEST(MmlReader, GlobalSkipIsToggledByPercentHeads) {
    const auto source = bytes("A c\r\n%\r\nA d\r\n%\r\nA e\r\n");
    MmlReader reader(source);
    reader.beginSection('A', '0');
    std::string notSkipped;
    for (int c = reader.nextChar(); c != MmlReader::kEndMark; c = reader.nextChar()) {
        if (!reader.globalSkip()) notSkipped += static_cast<char>(c);
    }
    EXPECT_EQ(notSkipped, "ce");
}

TEST(MmlReader, LineNumbersCountEveryLineOfTheFile) {
    const auto source = bytes("; one\r\n/*\r\nthree\r\n*/\r\nA c\r\n");
    MmlReader reader(source);
    reader.beginSection('A', '0');
    EXPECT_EQ(reader.lineNumber(), 5);
    EXPECT_EQ(reader.nextChar(), 'c');
}

TEST(MmlReader, EndMarkByteEndsTheText) {
    // The literal is split so that the 'A' is not read as another hex digit of the "\x1A" escape.
    EXPECT_EQ(partStream("A c\r\n\x1A" "A d\r\n", 'A'), "c");
}

// A leading comma and blanks are passed over before a number. Too many digits or a value outside
// low..high is an illegal function call, and a blank between '-' and its digits or a missing
// required number is a syntax error.
TEST(MmlReader, NumbersAndTheirErrors) {
    const auto read = [](std::string_view body, int low, int high, MmlReader::Operand operand) {
        const auto source = bytes("A " + std::string(body) + "\r\n");
        MmlReader reader(source);
        reader.beginSection('A', '0');
        return reader.readNumber(low, high, operand);
    };
    EXPECT_EQ(read("12345", -32768, 32767, MmlReader::Operand::Required), 12345);
    EXPECT_EQ(read(", -5", -10, 10, MmlReader::Operand::Required), -5);
    EXPECT_EQ(read("c", 0, 10, MmlReader::Operand::Optional), std::nullopt);
    EXPECT_EQ(errorOf([&] { read("123456", -32768, 32767, MmlReader::Operand::Required); }), kIllegalFunctionCall);
    EXPECT_EQ(errorOf([&] { read("40000", -32768, 32767, MmlReader::Operand::Required); }), kIllegalFunctionCall);
    EXPECT_EQ(errorOf([&] { read("11", 0, 10, MmlReader::Operand::Required); }), kIllegalFunctionCall);
    EXPECT_EQ(errorOf([&] { read("- 5", -10, 10, MmlReader::Operand::Required); }), kSyntaxError);
    EXPECT_EQ(errorOf([&] { read("c", 0, 10, MmlReader::Operand::Required); }), kSyntaxError);
}

// The comma is consumed while looking for the number, but the '-' is handed back, so the next read
// sees it.
TEST(MmlReader, AbsentOptionalNumberGivesBackTheMinusButNotTheComma) {
    const auto source = bytes("A ,-c\r\n");
    MmlReader reader(source);
    reader.beginSection('A', '0');
    EXPECT_EQ(reader.readNumber(0, 10, MmlReader::Operand::Optional), std::nullopt);
    EXPECT_EQ(reader.nextChar(), '-');
}

// With 192 ticks to a whole note and 48 as the default, "5" gives 192 / 5 truncated to 38, and
// "4.." gives 48 + 24 + 12 = 84. "~10." takes 10 ticks directly plus half of that for 15, a bare
// "^" ties the default to the default for 96, and "1^1^~216" is 192 + 192 + 216 = 600.
TEST(MmlReader, LengthsInTicks) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> ticks;
    };
    const Case cases[] = {
        {"4", 48},   {"8.", 36}, {"4..", 84}, {"~10.", 15}, {"2^8", 120}, {"4-16", 36}, {"4 8", 72},
        {"^4", 96},  {".", 72},  {"3", 64},   {"5", 38},    {"0", 0},     {"c", std::nullopt},
        {"4,8", 48}, {"^", 96},  {"1^1^~216", 600},
    };
    for (const Case& c : cases) {
        const auto source = bytes("A " + std::string(c.text) + "\r\n");
        MmlReader reader(source);
        reader.beginSection('A', '0');
        EXPECT_EQ(reader.readLength(192, 48), c.ticks) << c.text;
    }
}

// The tie "^8" on part A's next line is added after B's line is skipped: 48 + 24 = 72.
TEST(MmlReader, LengthMayContinueOnThePartsNextLine) {
    const auto source = bytes("A 4\r\nB 2\r\nA ^8\r\n");
    MmlReader reader(source);
    reader.beginSection('A', '0');
    EXPECT_EQ(reader.readLength(192, 48), 72);
}

TEST(MmlReader, NegativeLengthIsRefused) {
    // "8-4" is 24 - 48, which is below zero.
    const auto source = bytes("A 8-4\r\n");
    MmlReader reader(source);
    reader.beginSection('A', '0');
    EXPECT_EQ(errorOf([&] { reader.readLength(192, 48); }), kIllegalFunctionCall);
}

TEST(MmlReader, MacrosExpandAndMayBeDefinedAfterTheirUse) {
    EXPECT_EQ(partStream("A c $x d\r\n$xef ; comment\r\n$x gg\r\n", 'A'), "cggd");
    // Each "$1" expands to "e", so a digit can name a macro.
    EXPECT_EQ(partStream("A $1 $1\r\n$1e\r\n", 'A'), "ee");
}

TEST(MmlReader, MacroErrors) {
    EXPECT_EQ(errorOf([] { partStream("A $z\r\n", 'A'); }), kUndefinedMacro);
    EXPECT_EQ(errorOf([] { partStream("A $!\r\n", 'A'); }), kMacroNameError);
    EXPECT_EQ(errorOf([] { partStream("$!c\r\n", 'A'); }), kMacroNameError);
    // Macro a's body "c$b" calls b, and a call made from inside a macro is refused.
    EXPECT_EQ(errorOf([] { partStream("A $a\r\n$ac$b\r\n$bd\r\n", 'A'); }), kNestingMacro);
}

TEST(MmlReader, MacroIndices) {
    // Indices run A..Z as 0..25, a..z as 26..51 and '0'..'9' as 52..61, then '_' as 62.
    EXPECT_EQ(MmlReader::macroIndex('A'), 0);
    EXPECT_EQ(MmlReader::macroIndex('z'), 51);
    EXPECT_EQ(MmlReader::macroIndex('9'), 61);
    EXPECT_EQ(MmlReader::macroIndex('_'), 62);
}

TEST(MmlReader, SectionLinesMayStartWithZeroOrBracket) {
    for (std::string_view line : {"T120,96", "0T120,96", "[T120,96"}) {
        const auto source = bytes(std::string(line) + "\r\n");
        MmlReader reader(source);
        ASSERT_TRUE(reader.beginSection('T', '0')) << line;
        EXPECT_EQ(reader.readNumber(6, 255), 120);
        EXPECT_EQ(reader.readNumber(1, 255), 96);
    }
    // A line headed by bank 1 does not open the T section looked for under bank '0'.
    const auto source = bytes("1T120\r\n");
    MmlReader reader(source);
    EXPECT_FALSE(reader.beginSection('T', '0'));
}

}  // namespace
}  // namespace synth::mml
