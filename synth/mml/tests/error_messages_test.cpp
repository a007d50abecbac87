// Every error code: its message, the line and part it names, and the echo of the faulty line
// with '~' under the fault. The log before the error is checked up to where the error starts.

#include "mml_test_support.h"

#include <gtest/gtest.h>

namespace synth::mml {
namespace {

using testing::compileText;

// The log from the first "ERROR!" (with a line end in front when a summary line was open).
std::string errorPart(const std::string& log) {
    // Only the first error matters. Everything logged before it is cut off so that the cases
    // compare just the error and its echo.
    const std::size_t at = log.find("ERROR!");
    // The prefix and the whole log make a compile that unexpectedly succeeded visible in the
    // failure output.
    if (at == std::string::npos) return "(no error) " + log;
    // The text starts one character early only when the three bytes before "ERROR!" are "  \n",
    // which is the end of an open summary line. That newline is then kept, so a case can check
    // that the error starts on a new line. The at > 0 test keeps at - 1 from wrapping around.
    return log.substr(at > 0 && log[at - 1] == '\n' && log.rfind("  \n", at) == at - 3 ? at - 1 : at);
}

// The code is used only to label failure output. The message is the log expected from the first
// "ERROR!" to the end, including the echo line and the '~' marker.
struct Case {
    int code;
    std::string text;
    std::string message;
};

// Returns an empty string for zero or negative counts.
std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Writes V lines for voices 0 through 127. The matching case expects the last one, V127, to be
// refused with "Too many voice names".
std::string manyVoiceLines() {
    std::string text;
    for (int i = 0; i < 128; ++i) text += "V" + std::to_string(i) + ",p\r\n";
    return text;
}

// The '~' marker sits under the column where the fault was found. For "A c4 x d", five spaces put
// it under the 'x' at index 5. For "A v200" the tildes span the whole out-of-range number.
TEST(MmlErrorMessages, EveryErrorThatACheckRaises) {
    const Case cases[] = {
        {kSyntaxError, "V0,p\r\nA c4 x d\r\n", "ERROR! Syntax error in Line:2 , Part:0A\nA c4 x d\n     ~"},
        {kSyntaxError, "V0,p\r\nA c4\r\nA o", "ERROR! Syntax error in Line:3 , Part:0A\nA o\n   ~"},
        {kIllegalFunctionCall, "A o9\r\n", "ERROR! Illegal function call in Line:1 , Part:0A\nA o9\n   ~"},
        {kIllegalFunctionCall, "A v200\r\n", "ERROR! Illegal function call in Line:1 , Part:0A\nA v200\n   ~~~"},
        {kIllegalFunctionCall, "A c123456\r\n",
         "ERROR! Illegal function call in Line:1 , Part:0A\nA c123456\n   ~~~~~~"},
        {kIllegalFunctionCall, "T5\r\n", "ERROR! Illegal function call in Line:1 , Part: T\nT5\n ~"},
        {kIllegalFunctionCall, "T120,3\r\n", "ERROR! Illegal function call in Line:1 , Part: T\nT120,3\n     ~"},
        {kUndefinedMacro, "A c $q\r\n", "ERROR! Undefined Macro in Line:1 , Part:0A\nA c $q\n     ~"},
        {kMacroNameError, "A $!\r\n", "ERROR! Macro name errorin Line:1 , Part:0A\nA $!\n   ~"},
        {kMacroNameError, "; x\r\n$!abc\r\n", "ERROR! Macro name errorin Line:2 , Part:0$\n$!abc\n ~"},
        {kTooManyVoiceNames, manyVoiceLines(), "ERROR! Too many voice names\nV127,p\n     ~"},
        {kOutOfOctave, "A o1 c-\r\n", "ERROR! Out of octave in Line:1 , Part:0A\nA o1 c-\n      ~"},
        {kNestingMacro, "$ac$b\r\n$bd\r\nA $a\r\n", "ERROR! Nesting Macro in Line:3 , Part:0A\n$ac$b\n   ~"},
        {kTooManyLoops, "A " + std::string(17, '[') + "\r\n",
         "ERROR! Too Many loops in Line:1 , Part:0A\nA " + std::string(17, '[') + "\n" + std::string(18, ' ') + "~"},
        {kCloseWithoutOpen, "A c]\r\n", "ERROR!  ] without [ in Line:1 , Part:0A\nA c]\n   ~"},
        {kColonWithoutOpen, "A :\r\n", "ERROR!  : without [ in Line:1 , Part:0A\nA :\n  ~"},
        {kOpenWithoutClose, "A [c\r\n", "ERROR!  [ without ] in Line:3 , Part:0A\n\n~"},
        {kEasyCallError, "A T\r\n", "ERROR!  Easy call error in Line:1 , Part:0A\nA T\n  ~"},
        {kTieAfterCommand, "A r4&c\r\n", "ERROR!  & after command,r in Line:1 , Part:0A\nA r4&c\n    ~"},
        {kWaitInLoop, "A [w]2\r\n", "ERROR!  w must be out of loop in Line:1 , Part:0A\nA [w]2\n   ~"},
        {kSendInLoop, "A [s B]2\r\n", "ERROR!  s must be out of loop in Line:1 , Part:0A\nA [s B]2\n   ~"},
        {kTooManyWaits, "A " + std::string(129, 'w') + "\r\n",
         "ERROR!  Too many w in Line:1 , Part:0A\nA " + std::string(129, 'w') + "\n" + std::string(130, ' ') + "~"},
        {kTooManySends, "A " + repeated("sB", 129) + "\r\n",
         "ERROR!  Too many s in Line:1 , Part:0A\nA " + repeated("sB", 129) + "\n" + std::string(258, ' ') + "~"},
        {kSendNotFound, "V0,p\r\nA c w d\r\n", "ERROR!  Send not found in Line:2 , Part:0A\nA c w d\n    ~"},
        {kWaitAfterSend, "V0,p\r\nB s A\r\nA r1\r\nA w c\r\n",
         "ERROR!  w found after s in Line:4 , Part:0A\nA w c\n  ~"},
        {kWaitTooLong, "V0,p\r\nA w c\r\nB [[[r1]255]255]2 s A\r\n",
         "ERROR!  Wait step is too long in Line:2 , Part:0A\nA w c\n  ~"},
        {kTextWithoutKey, "A N\"x\"\r\n", "ERROR!  N without K in Line:1 , Part:0A\nA N\"x\"\n  ~"},
        {kBadSendTarget, "A c s!\r\n", "ERROR! Syntax error in Line:1 , Part:0A\nA c s!\n    ~"},
    };
    for (const Case& c : cases) {
        // Without a voice-definition text, some of these texts are never read past the point of
        // the error, so each case isolates exactly one check.
        const auto outcome = compileText(c.text);
        EXPECT_FALSE(outcome.song) << "code " << c.code;
        EXPECT_EQ(errorPart(outcome.log), c.message) << "code " << c.code << "\n" << outcome.log;
    }
}

TEST(MmlErrorMessages, OutOfMemoryWhenTheSongBufferIsFull) {
    // Lines of 23 bytes each: the buffer runs out before the 2,100th.
    std::string text = "V0,p\r\n";
    for (int i = 0; i < 2100; ++i) text += "A o1c1^1^1^1^1^1^1^1^1^1\r\n";
    const auto outcome = compileText(text);
    ASSERT_FALSE(outcome.song);
    const std::string error = errorPart(outcome.log);
    // The 22 bytes are exactly "ERROR! Out of Memory." plus its newline. The rest must be the echo
    // of the line that was being compiled.
    EXPECT_EQ(error.substr(0, 22), "ERROR! Out of Memory.\n") << error;
    // Caught by the check before a command: the echo points at the command.
    EXPECT_EQ(error.substr(22), "A o1c1^1^1^1^1^1^1^1^1^1\n  ~") << error;
}

TEST(MmlErrorMessages, FileNotFoundForAMissingVoiceDefinitionFile) {
    // No definitions are given and voice 0 is used without a V line, so the single read of the
    // definition file fails.
    const auto outcome = compileText("A c\r\n");
    ASSERT_FALSE(outcome.song);
    EXPECT_EQ(outcome.definitionReads, 1);
    EXPECT_NE(outcome.log.find("Analyze config-file ... \nERROR! File not found.\n"), std::string::npos) << outcome.log;
    // The last 23 bytes are exactly this message, so nothing follows the error in the log.
    EXPECT_EQ(outcome.log.substr(outcome.log.size() - 23), "ERROR! File not found.\n");
}

TEST(MmlErrorMessages, ErrorAfterAnOpenSummaryLineStartsOnANewLine) {
    const auto outcome = compileText("V0,p\r\nA c\r\nB x\r\n");
    EXPECT_NE(outcome.log.find("(      0)    \nERROR! Syntax error in Line:3 , Part:0B\nB x\n  ~"), std::string::npos)
        << outcome.log;
}

TEST(MmlErrorMessages, ErrorInsideAMacroEchoesTheMacroLineWithThePartsLineNumber) {
    const auto outcome = compileText("$mc4 o9\r\nV0,p\r\n; x\r\nA d $m\r\n");
    // Line:4 is the line of the part that used $m, while the echo and its column come from the
    // macro's own definition line, with the '~' under "o9".
    EXPECT_EQ(errorPart(outcome.log), "ERROR! Illegal function call in Line:4 , Part:0A\n$mc4 o9\n      ~");
}

TEST(MmlErrorMessages, CodesNoCheckRaisesStillHaveTheirTexts) {
    // The context is built by hand because these codes are only reachable through formatError
    // directly. With echoColumn 4, four spaces precede the '~'.
    ErrorContext context;
    context.lineNumber = 7;
    context.bank = '1';
    context.section = 'C';
    context.echoLine = "1C abc";
    context.echoColumn = 4;
    EXPECT_EQ(formatError(kMissingPart, context), "ERROR! Missing C Part.\n1C abc\n    ~");
    EXPECT_EQ(formatError(kCommandLine, context), "ERROR!  Command-Line is not right.1C abc\n    ~");
    // A code number with no named constant here falls back to "Other Error", still with line and
    // part.
    EXPECT_EQ(formatError(26, context), "ERROR! Other Error in Line:7 , Part:1C\n1C abc\n    ~");
    EXPECT_EQ(formatError(kFileNotFound, context), "ERROR! File not found.\n");
    context.midLogLine = true;
    // midLogLine makes the message begin with a newline, as when a summary line is still open.
    EXPECT_EQ(formatError(kOutOfMemory, context), "\nERROR! Out of Memory.\n1C abc\n    ~");
}

// A long faulty line and many warnings stay inside the 8,192-byte message buffer.
TEST(MmlErrorMessages, LongEchoIsCutWithAMarker) {
    // Twenty thousand notes make the echo line far longer than the message buffer. The log is cut
    // to fit and ends with the truncation marker.
    const auto outcome = compileText("A " + std::string(20000, 'c') + "x\r\n");
    EXPECT_LE(outcome.log.size(), MessageBuffer::kCapacity);
    EXPECT_NE(outcome.log.find("ERROR! Syntax error in Line:1 , Part:0A\nA ccc"), std::string::npos);
    EXPECT_TRUE(outcome.log.ends_with(MessageBuffer::kTruncatedMarker));
}

TEST(MmlErrorMessages, ManyWarningsAreCutWithAMarker) {
    // 126 voices defined and never used, 128 used and found nowhere: about 9,300 bytes of
    // warnings. The song is still written.
    std::string text;
    for (int i = 1; i < 127; ++i) text += "V" + std::to_string(i) + ",voice\r\n";
    text += "V0,p\r\nA c";
    for (int i = 128; i < 256; ++i) text += " @" + std::to_string(i);
    text += "\r\n";
    // The definition file adds only voice 0. This leaves voices 1 to 126 defined but unused, and
    // 128 to 255 used but found nowhere, which produces two runs of warnings.
    const auto outcome = compileText(text, std::string("*pcmfile\r\n0 p\r\n"));
    ASSERT_TRUE(outcome.song) << outcome.log;
    EXPECT_NE(outcome.log.find("Warning ... voice 126 is not used.\n"), std::string::npos);
    EXPECT_NE(outcome.log.find("Warning ... voice 128 is not defined.\n"), std::string::npos);
    EXPECT_LE(outcome.log.size(), MessageBuffer::kCapacity);
    EXPECT_TRUE(outcome.log.ends_with(MessageBuffer::kTruncatedMarker));
}

}  // namespace
}  // namespace synth::mml
