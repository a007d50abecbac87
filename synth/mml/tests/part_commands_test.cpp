// Part commands: the bytes each writes, the ticks it takes, and the errors it raises.

#include "mml_test_support.h"

#include <gtest/gtest.h>

namespace synth::mml {
namespace {

using testing::compilePart;
using testing::hex;
using testing::hexOf;

// ticks stays 0 for commands that take no time.
struct BytesCase {
    std::string body;
    std::string bytes;
    std::int64_t ticks = 0;
};

void expectBytes(const std::vector<BytesCase>& cases) {
    for (const BytesCase& c : cases) {
        const auto outcome = compilePart(c.body);
        EXPECT_EQ(outcome.error, -1) << c.body;
        // Comparing hex text rather than vectors makes a failure print both byte lists readably.
        EXPECT_EQ(hexOf(outcome.bytes), hexOf(hex(c.bytes))) << c.body;
        EXPECT_EQ(outcome.ticks, c.ticks) << c.body;
    }
}

// The 0x30 in "24 30" is the 48-tick length, while a bare "c" uses the default length and writes
// the single byte A4. "r1^~108" is 192 + 108 = 300 ticks, written as 255 (FF) plus 45 (2D). "o1
// c1^1^~216" splits 600 into 255 + 255 + 90 (5A), with each later piece behind a 74.
TEST(MmlPartCommands, NotesAndRests) {
    expectBytes({
        {"c", "A4", 48},
        {"c4", "24 30", 48},
        {"o5c+8", "31 18", 24},
        {"o1 b+", "8C", 48},
        {"c-8", "23 18", 24},
        {"c8-16", "24 0C", 12},
        {"n 60,8", "3C 18", 24},
        {"r", "F5", 48},
        {"R8", "75 18", 24},
        {"r1^~108", "75 FF 75 2D", 300},
        {"o1 c1^1^~216", "00 FF 74 00 FF 74 00 5A", 600},
        {"c4&d4", "24 30 74 26 30", 96},
        {"l8 c", "6A 18 A4", 24},
        {"o8 b", "DF", 48},
        {"c0", "24 00", 0},
    });
}

TEST(MmlPartCommands, SkippedNotesVanishButCapitalRestsStay) {
    // Between %1 and %0 notes and r rests write nothing and take no time; R is kept.
    expectBytes({
        {"c4 %1 d4 r4 R4 %0 e4", "24 30 75 30 28 30", 144},
        {"c4 % d4 % e4", "24 30 28 30", 96},
    });
}

// The bytes show D using the short form 77 with one byte for -5, and 7E with a little-endian word
// for -200 (38 FF) and for 300 (2C 01).
TEST(MmlPartCommands, CommandTable) {
    expectBytes({
        {"_v20 V100", "6D 78"},
        {"v0", "6D 00"},
        {"@3", "73 03"},
        {"_5", "66 05"},
        {"__-3", "67 FD"},
        {"( )5 {2 }", "6F 01 6E 05 68 FE 68 01"},
        {"p-10", "70 F6"},
        {"D-200", "7E 38 FF"},
        {"D-5", "77 FB"},
        {"D300", "7E 2C 01"},
        {"O2 m3 Q16", "7F 02 7A 03 E1 10"},
        {"q5 q5,3", "72 05 01 72 05 03"},
        {"A100 C1 H1", "6C 64 6B 01 E2 01"},
        {"K3 N\"ab\"", "FE 03 FD 02 61 62"},
        {"K3 N ab;c", "FE 03 FD 05 20 61 62 3B 63"},
        {"t120", "71 1C 00"},
        {"M0", "76 00 00"},
        {"M10,2,3,-4 I-1,0,0,1", "76 0A 00 02 03 FC FF E8 FF FF 00 00 01 00"},
        {"L c4", "79 24 30", 48},
        {"#0 #1 #k5", "7B 00 7B 01 69 05"},
        {"#R0 #R10,20,30,1", "7C 00 7C 0A 14 1E 00 01"},
        {"#G1,2,3,4,5,6,7,8,3", "7D 01 02 03 04 05 00 06 07 08 03"},
        {"#B1,0,-1", "E6 01 00 FF"},
        {"#C0,1,2,100,3,1",
         "E6 00 01 02 "
         "7D 00 00 64 00 0A 00 02 90 01 01 "
         "7D 00 01 5A 00 19 00 02 62 01 02 "
         "7D 00 02 55 00 23 00 04 6A 01 00"},
    });
}

TEST(MmlPartCommands, EnvelopeVolumeEnvelopeAndSweep) {
    expectBytes({
        {"EAR10,20", "78 01 02 0A 14"},
        {"E127,,40", "78 00 03 7F 80 28"},
        {"EN", "78 14"},
        {"EN2", "78 12"},
        {"EDRB5", "78 04 01 05"},
        {"ESL-5,6", "78 03 02 FB 06"},
        {"EMR12", "78 09 01 0C"},
        {"E1,2,3,4,5,6,7,8,9,10", "78 00 0A 01 02 03 04 05 06 07 08 09 0A"},
        {"F1,10,4,20,8,-30", "E7 01 0A 30 6A 00 18 C0 FE 00"},
        {"F0", "E7 00"},
        {"P12,4", "E0 60 00 55 55 55 00"},
        {"P12", "E0 60 00 55 55 55 00"},
        {"P0", "E0 00 00"},
        {"P-12,8", "E0 30 00 AB AA AA FF"},
    });
}

// "[c4 : d4]3" plays c on all three passes and d, which comes after the ':', only on the first
// two: 3 × 48 + 2 × 48 = 240. "[[c4]2 d4]3" is 3 × (2 × 48 + 48) = 432, and "S c4 T U U" plays the
// 48-tick phrase three times for 144.
TEST(MmlPartCommands, LoopsAndPhrases) {
    expectBytes({
        {"[c4 : d4]3", "60 03 24 30 62 26 30 61", 240},
        {"[[c4]2 d4]3", "60 03 60 02 24 30 61 26 30 61", 432},
        {"S c4 T U U", "63 24 30 64 65 65", 144},
        {"[S c4 T]2 U", "60 02 63 24 30 64 61 65", 96},  // time inside loops does not enter the phrase
        {"S c4 T w d4", "63 24 30 64 26 30", 96},          // a wait after a closed phrase
    });
}

// Each body is compiled alone and only its error code is compared. "[c]1" shows that a loop count
// of 1 is refused, and "[c]" shows that the count is required.
TEST(MmlPartCommands, Errors) {
    struct Case {
        std::string body;
        int error;
    };
    const Case cases[] = {
        {"o1 c-", kOutOfOctave},
        {"o1<<", kOutOfOctave},
        {"o8>>", kOutOfOctave},
        {"o8 b+", kOutOfOctave},
        {"r4&c", kTieAfterCommand},
        {"c&&d", kTieAfterCommand},
        {"c o5 & d", kTieAfterCommand},
        {"_v20 V120", kIllegalFunctionCall},
        {"[c]1", kIllegalFunctionCall},
        {"[c]", kSyntaxError},
        {"]", kCloseWithoutOpen},
        {":", kColonWithoutOpen},
        {"T", kEasyCallError},
        {"U", kEasyCallError},
        {"S c U", kEasyCallError},
        {"S [c T]2", kEasyCallError},
        {"[[[[[[[[[[[[[[[[[c", kTooManyLoops},
        {"S c T [[[[[[[[[U", kTooManyLoops},
        {"[w c]2", kWaitInLoop},
        {"S w", kWaitInLoop},
        {"[s B]2", kSendInLoop},
        {"s!", kBadSendTarget},
        {"s1\"A\"", kSyntaxError},
        {"s\"AZ\"", kSyntaxError},
        {"N\"x\"", kTextWithoutKey},
        {"x", kSyntaxError},
        {"#x", kSyntaxError},
        {"Ezz1", kSyntaxError},
        {"l", kSyntaxError},
        {"l1^1", kIllegalFunctionCall},
        {"F1,0", kSyntaxError},
        {"F1,0,4,1,4,1,4,1,4,1,4,1,4,1,4,1,4,1,4,1", kSyntaxError},
        {"F1,60,4,10", kIllegalFunctionCall},
        {"c4 n96", kIllegalFunctionCall},
        {"@256", kIllegalFunctionCall},
        {"t5", kIllegalFunctionCall},
        {"D32768", kIllegalFunctionCall},
        {"c123456", kIllegalFunctionCall},
    };
    for (const Case& c : cases) EXPECT_EQ(compilePart(c.body).error, c.error) << c.body;
}

// Lengths that do not fit their length byte, and zero lengths that would divide by zero, are
// refused instead of writing a wrapped byte or crashing.
TEST(MmlPartCommands, OperandsThatDoNotFitTheirBytesAreRefused) {
    struct Case {
        std::string body;
        int error;
    };
    // The limits sit on their edges: "P35" compiles while "P36" does not, and a 255-byte N text
    // fits its length byte while 256 bytes do not.
    const Case cases[] = {
        {"F1,0,~0,5", kIllegalFunctionCall},
        {"F1,0,1^1,5", kIllegalFunctionCall},
        {"P12,~0", kIllegalFunctionCall},
        {"l0 P12", kIllegalFunctionCall},
        {"P12,1^1", kIllegalFunctionCall},
        {"P36", kIllegalFunctionCall},
        {"P35", -1},
        {"K1 N" + std::string(256, 'x'), kIllegalFunctionCall},
        {"K1 N" + std::string(255, 'x'), -1},
    };
    // Bodies here run to 260 bytes, so only their first 20 are printed.
    for (const Case& c : cases) EXPECT_EQ(compilePart(c.body).error, c.error) << c.body.substr(0, 20);
}

// Sixteen loops of 255 passes around a whole note hold more ticks than 64 bits count.
TEST(MmlPartCommands, TickCountsThatOverflowAreRefused) {
    // Sixteen nested loops of 255 passes around a 192-tick note give 192 × 255^16 ticks, which is
    // beyond 2^63.
    const std::string deep = std::string(16, '[') + "c1" + [] {
        std::string s;
        for (int i = 0; i < 16; ++i) s += "]255";
        return s;
    }();
    EXPECT_EQ(compilePart(deep).error, kWaitTooLong);
    // Six levels stay in range: 192 × 255^6 is about 5.3 × 10^16, well below 2^63, which is about
    // 9.2 × 10^18.
    EXPECT_EQ(compilePart(std::string(6, '[') + "c1]255]255]255]255]255]255").ticks,
              192LL * 255 * 255 * 255 * 255 * 255 * 255);
}

TEST(MmlPartCommands, LongNotesStopAtTheEndOfTheSongBuffer) {
    // 40,000 whole notes are 30,118 pieces of three bytes: far past 48,000 bytes.
    std::string huge = "c";
    // Each "^1" adds a 192-tick whole note to the tie chain after the first c.
    for (int i = 0; i < 40000; ++i) huge += "^1";
    EXPECT_EQ(compilePart(huge).error, kOutOfMemory);
}

// The check before each command leaves 16 bytes; commands that write more must still stop at the
// end of the 48,000-byte buffer.
TEST(MmlPartCommands, CommandsLongerThanTheCheckStopAtTheEndOfTheSongBuffer) {
    // The part starts 16 bytes before the end of the buffer, which leaves exactly the reserve that
    // the per-command check keeps.
    const std::size_t start = SongOutput::kCapacity - 16;
    struct Case {
        std::string body;
        int error;
    };
    const Case cases[] = {
        {"#C0,0,0,100,8,0", kOutOfMemory},
        {"K1 N" + std::string(40, 'x'), kOutOfMemory},
        {"F1,0,8,1,8,1,8,1,8,1,8,1,8,1,8,1,8,1", kOutOfMemory},
        {"o1 c1^1^1^1^1^1^1^1^1^1", kOutOfMemory},
        {"E1,2,3,4,5,6,7,8,9,10", -1},  // 14 bytes fit
    };
    for (const Case& c : cases) EXPECT_EQ(compilePart(c.body, 192, start).error, c.error) << c.body;
    EXPECT_EQ(compilePart("c c", 192, start + 1).error, kOutOfMemory);  // 15 left before the command
}

}  // namespace
}  // namespace synth::mml
