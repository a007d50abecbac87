// The voice-definition reader: sections, tokens, comments, the drum set sections told apart, and
// entries that do not fit the tables logged and skipped without touching the others.

#include "synth/smf/voice_definitions.h"

#include <gtest/gtest.h>

#include <string_view>

namespace synth::smf {
namespace {

// Keeps the result and the log side by side, so each test can check both.
struct Read {
    std::expected<VoiceDefinitions, SmfError> defs;
    MessageBuffer log;
};

Read read(std::string_view text) {
    // Built with a placeholder error first, because read_voice_defs writes into r.log, which must
    // exist before the call.
    Read r{std::unexpected(SmfError{}), {}};
    r.defs = read_voice_defs({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, r.log);
    return r;
}

// Spaces, tabs, '=', ',', ':' and CRLF all separate tokens. ';' starts a comment that runs to the
// end of the line. Text before the first section and an unknown section are ignored, and the
// backslash tokens do not take a slot, since "2" still names flute.
TEST(VoiceDefinitions, SectionsCommentsAndSeparators) {
    const auto r = read(
        "text before any section *unknown 1 2 3\r\n"
        "*pcmfile ; voices\r\n"
        "0 piano \\36\r\n"
        "1=organ,\\48 2:flute\r\n"
        "255\tlast\r\n"
        "*program\r\n"
        "0 1 1 -2 0 0 ; piano\r\n"
        "1,2,2,+3,20,5\r\n"
        "*drumset 12\r\n"
        "*drumsetno 1 9 17\r\n"
        "*drum\r\n"
        "2 1 36 0 64\r\n"
        "*drum\r\n"
        "1 3 40 -1 100\r\n");
    ASSERT_TRUE(r.defs) << r.log.text();
    const VoiceDefinitions& d = *r.defs;
    EXPECT_EQ(d.voiceNames[0], "piano");
    EXPECT_EQ(d.voiceNames[1], "organ");
    EXPECT_EQ(d.voiceNames[2], "flute");
    EXPECT_EQ(d.voiceNames[255], "last");
    EXPECT_EQ(d.voiceNames[3], "");
    // Program fields in order are voice slot, envelope set, octave, volume offset, vibrato depth
    // and vibrato delay; "+3" reads as 3.
    EXPECT_EQ(d.programs[0].octave, 1);
    EXPECT_EQ(d.programs[0].volumeOffset, -2);
    EXPECT_EQ(d.programs[1].voiceSlot, 1);
    EXPECT_EQ(d.programs[1].volumeOffset, 3);
    EXPECT_EQ(d.programs[1].vibratoDepth, 20);
    EXPECT_EQ(d.programs[1].vibratoDelay, 5);
    EXPECT_EQ(d.drumSetCount, 1) << "a two-digit count counts its first digit";
    EXPECT_EQ(d.drumSetProgramCount, 3) << "drumsetno is not taken for drumset";
    // drumsetno values are stored less 1: "1 9 17" becomes 0, 8 and 16.
    EXPECT_EQ(d.drumSetPrograms[0], 0);
    EXPECT_EQ(d.drumSetPrograms[2], 16);
    // Each "*drum" starts the next set. A drum entry holds voice slot, envelope set, note, a
    // fourth field and pan.
    EXPECT_EQ(d.drumSetsRead, 2);
    EXPECT_EQ(d.drums[0][0].note, 36);
    EXPECT_EQ(d.drums[0][0].pan, 64);
    EXPECT_EQ(d.drums[1][0].voiceSlot, 1);
    EXPECT_EQ(d.drums[1][0].envelopeSet, 3);
    EXPECT_EQ(d.drums[1][0].pan, 100);
    EXPECT_EQ(r.log.text(), "");
}

TEST(VoiceDefinitions, FileEndingAfterSectionNameEndsNormally) {
    // A file that ends right after a section name, even after earlier entries, reads without error
    // and logs nothing.
    for (std::string_view text : {"*pcmfile", "*program", "*drum", "*drumsetno", "*pcmfile\r\n0 piano\r\n*program"}) {
        const auto r = read(text);
        EXPECT_TRUE(r.defs) << text;
        EXPECT_EQ(r.log.text(), "") << text;
    }
}

TEST(VoiceDefinitions, EmptyDrumSetAborts) {
    // "*drumset" without a number, even when another section or a comment follows it, fails the
    // whole read with the same text as both error and log.
    for (std::string_view text : {"*drumset", "*drumset\r\n*program 0 1 0 0 0 0", "*drumset ; none\r\n"}) {
        const auto r = read(text);
        ASSERT_FALSE(r.defs) << text;
        EXPECT_EQ(r.defs.error().message, "error in kvx.cfg '*drumset'\n");
        EXPECT_EQ(r.log.text(), "error in kvx.cfg '*drumset'\n");
    }
}

TEST(VoiceDefinitions, WrongEnvelopeIsLoggedAndKept) {
    // The bracketed number is the entry's zero-based index in its section. An envelope of 0 is
    // flagged for a program and 9 for a drum, yet both entries are stored with their values.
    const auto r = read("*program\n0 1 0 0 0 0\n5 0 0 0 0 0\n*drum\n0 1 36 0 64\n7 9 38 0 64\n");
    ASSERT_TRUE(r.defs);
    EXPECT_EQ(r.log.text(),
              "something wrong in def. file at prog:[1]envelope\n"
              "something wrong in def. file at drum:[1]envelope\n");
    EXPECT_EQ(r.defs->programs[1].voiceSlot, 5);
    EXPECT_EQ(r.defs->programs[1].envelopeSet, 0);
    EXPECT_EQ(r.defs->drums[0][1].voiceSlot, 7);
    EXPECT_EQ(r.defs->drums[0][1].envelopeSet, 9);
}

TEST(VoiceDefinitions, ShortLastEntryIsFilledWithZero) {
    // Only three fields are given, so the remaining three are zero.
    const auto r = read("*program\n3 1 2\n");
    ASSERT_TRUE(r.defs);
    EXPECT_EQ(r.defs->programs[0].voiceSlot, 3);
    EXPECT_EQ(r.defs->programs[0].octave, 2);
    EXPECT_EQ(r.defs->programs[0].vibratoDelay, 0);
}

// Entries outside the tables once wrote past them; now each is logged with its section and
// number and skipped, and the entries around it stay as written.
TEST(VoiceDefinitions, EntriesOutsideTheTablesAreSkipped) {
    // Slots 256 and -1 are refused, and a 13-character name leaves slot 2 empty while a
    // 12-character one is accepted. Program entry 4 has slot 300, and entries 128 and 129 fall
    // past the 128 programs.
    std::string text = "*pcmfile\n1 one\n256 big\n-1 neg\n2 thirteenchars\n3 twelve_chars\n*program\n";
    for (int i = 0; i < 130; ++i) text += std::to_string(i == 4 ? 300 : i % 7) + " 1 0 0 0 0\n";
    text += "*drumsetno";
    for (int i = 0; i < 17; ++i) text += " " + std::to_string(i + 1);
    // "x" is not a number; unlike an empty "*drumset", this is only logged and leaves the count at
    // 0.
    text += "\n*drumset x\n";
    for (int set = 0; set < 17; ++set) {
        text += "*drum\n";
        // Set 0 gets 129 notes, so its last note is logged. The 17th set is logged as a whole, yet
        // drumSetsRead still counts it.
        for (int i = 0; i < (set == 0 ? 129 : 1); ++i) text += std::to_string(set) + " 1 " + std::to_string(i) + " 0 64\n";
    }
    const auto r = read(text);
    ASSERT_TRUE(r.defs);
    const VoiceDefinitions& d = *r.defs;
    EXPECT_EQ(d.voiceNames[1], "one");
    EXPECT_EQ(d.voiceNames[2], "");
    EXPECT_EQ(d.voiceNames[3], "twelve_chars");
    EXPECT_EQ(d.programs[3].voiceSlot, 3);
    EXPECT_EQ(d.programs[4].voiceSlot, 0) << "the entry with slot 300 is skipped";
    EXPECT_EQ(d.programs[5].voiceSlot, 5);
    EXPECT_EQ(d.programs[127].voiceSlot, 127 % 7);
    EXPECT_EQ(d.drumSetProgramCount, 16);
    EXPECT_EQ(d.drumSetPrograms[15], 15);
    EXPECT_EQ(d.drumSetCount, 0);
    EXPECT_EQ(d.drumSetsRead, 17);
    EXPECT_EQ(d.drums[0][127].note, 127);
    EXPECT_EQ(d.drums[15][0].voiceSlot, 15);
    EXPECT_EQ(r.log.text(),
              "something wrong in def. file at pcmfile:[1]slot\n"
              "something wrong in def. file at pcmfile:[2]slot\n"
              "something wrong in def. file at pcmfile:[3]name\n"
              "something wrong in def. file at prog:[4]voice slot\n"
              "something wrong in def. file at prog:[128]too many entries\n"
              "something wrong in def. file at prog:[129]too many entries\n"
              "something wrong in def. file at drumsetno:[16]too many entries\n"
              "something wrong in def. file at drumset:[0]number\n"
              "something wrong in def. file at drum:[128]too many entries\n"
              "something wrong in def. file at drum:[0]too many drum sets\n");
}

// Numbers beyond the int range once overflowed while read ("*drumsetno -2147483648" less 1);
// every number is held within +-2^24, which keeps each byte a field stands for.
TEST(VoiceDefinitions, NumbersAreHeldInRange) {
    // Each token goes into the octave, the volume offset and the first drumsetno value, and is
    // clamped to +-2^24. drumsetno then subtracts 1, giving -2^24 - 1 at the bottom. "+12x" reads
    // up to the first non-digit, giving 12, and a lone "-" reads as 0.
    const struct {
        const char* token;
        int value;
    } cases[] = {
        {"-2147483648", -(1 << 24)}, {"2147483647", 1 << 24}, {"99999999999999999999", 1 << 24},
        {"-99999999999999999999", -(1 << 24)}, {"16777215", 16777215}, {"-300", -300}, {"+12x", 12}, {"-", 0},
    };
    for (const auto& c : cases) {
        const std::string token = c.token;
        const auto r = read("*program\n0 1 " + token + " " + token + " 0 0\n*drumsetno " + token + "\n");
        ASSERT_TRUE(r.defs) << token;
        EXPECT_EQ(r.defs->programs[0].octave, c.value) << token;
        EXPECT_EQ(r.defs->programs[0].volumeOffset, c.value) << token;
        EXPECT_EQ(r.defs->drumSetPrograms[0], c.value - 1) << token;
    }
}

TEST(VoiceDefinitions, DrumSetForProgram) {
    // The programs are stored as 0, 25, 32 and 40, and set i serves stored program i. Program 40
    // is the fourth entry but lies past the count of 3, so it falls back to set 0, as does a
    // program with no entry.
    const auto r = read("*drumset 3 *drumsetno 1 26 33 41");
    ASSERT_TRUE(r.defs);
    EXPECT_EQ(r.defs->drumSetFor(0), 0);
    EXPECT_EQ(r.defs->drumSetFor(25), 1);
    EXPECT_EQ(r.defs->drumSetFor(32), 2);
    EXPECT_EQ(r.defs->drumSetFor(40), 0) << "beyond the drum set count";
    EXPECT_EQ(r.defs->drumSetFor(7), 0);
}

}  // namespace
}  // namespace synth::smf
