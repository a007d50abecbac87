#pragma once
// The MML compiler's error codes and the error message it writes into the message buffer.
//
// A compilation stops at its first error: the code is thrown as MmlError from wherever the fault
// is found and caught once by the compiler, which logs the message with the echo of the faulty
// source line and writes no song.

#include <cstddef>
#include <string>
#include <string_view>

namespace synth::mml {

enum MmlErrorCode : int {
    kOutOfMemory = 0,        // allocation failed, or the 48,000-byte song buffer is full
    kFileNotFound = 1,       // MML, voice-definition or song file cannot be opened
    kSyntaxError = 2,
    kIllegalFunctionCall = 3,  // operand out of range
    kMissingPart = 4,        // no check raises it
    kUndefinedMacro = 5,
    kMacroNameError = 6,
    kTooManyVoiceNames = 7,
    kOutOfOctave = 8,
    kNestingMacro = 9,
    kTooManyLoops = 10,
    kCloseWithoutOpen = 11,  // ] without [
    kColonWithoutOpen = 12,  // : without [
    kOpenWithoutClose = 13,  // [ without ]
    kEasyCallError = 14,     // phrase commands S T U out of order
    kTieAfterCommand = 15,   // & not after a note
    kWaitInLoop = 16,
    kSendInLoop = 17,
    kTooManyWaits = 18,
    kTooManySends = 19,
    kSendNotFound = 20,
    kWaitAfterSend = 21,
    kWaitTooLong = 22,       // also any tick count that leaves the 64-bit range
    kTextWithoutKey = 23,    // N without K
    kCommandLine = 24,       // no check raises it
    kBadSendTarget = 25,
};

struct MmlError {
    int code = kSyntaxError;
};

// Which recorded position an error's echo points at.
enum class EchoKind {
    None,
    LastPeek,     // the last character looked at
    Command,      // the current command's character
    Number,       // the first character of the number being read, one '~' per digit
};

// How the message of a code is written.
struct ErrorText {
    std::string_view message;  // printf-free text; code 4 holds one %c for the section letter
    bool withLine = false;     // followed by "in Line:%d , Part:%c%c\n"
    EchoKind echo = EchoKind::LastPeek;
};

ErrorText errorText(int code);

// Everything the message needs besides the code.
struct ErrorContext {
    bool midLogLine = false;  // the log's part summaries left a line open
    int lineNumber = 0;
    char bank = '0';
    char section = 'A';       // part letter or section character
    std::string_view echoLine;  // the recorded line's text from its recorded start, no line end
    std::size_t echoColumn = 0;  // bytes between the line start and the error position
    int tildes = 1;
};

// The complete text logged for an error.
std::string formatError(int code, const ErrorContext& context);

}  // namespace synth::mml
