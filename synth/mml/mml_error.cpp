/*
 * Maps each MML error code to its message and builds the full text logged for an error. errorText
 * indexes a fixed table by code and falls back to a generic text for any code outside it.
 * formatError then writes an optional line break, the "ERROR! " prefix and the message. It adds a
 * line-and-part note when the text asks for one, and an echo of the source line with a '~' marker
 * under the recorded column.
 */
#include "synth/mml/mml_error.h"

#include <array>
#include <cstdio>

namespace synth::mml {

namespace {

// Indexed directly by error code, so the entries must stay in MmlErrorCode order. The %c in entry
// 4 is filled only by formatError's own snprintf.
constexpr std::array<ErrorText, 26> kTexts{{
    {"Out of Memory.\n", false, EchoKind::LastPeek},
    {"File not found.\n", false, EchoKind::None},
    {"Syntax error ", true, EchoKind::LastPeek},
    {"Illegal function call ", true, EchoKind::Number},
    {"Missing %c Part.\n", false, EchoKind::LastPeek},
    {"Undefined Macro ", true, EchoKind::LastPeek},
    {"Macro name error", true, EchoKind::LastPeek},
    {"Too many voice names\n", false, EchoKind::LastPeek},
    {"Out of octave ", true, EchoKind::LastPeek},
    {"Nesting Macro ", true, EchoKind::LastPeek},
    {"Too Many loops ", true, EchoKind::LastPeek},
    {" ] without [ ", true, EchoKind::LastPeek},
    {" : without [ ", true, EchoKind::LastPeek},
    {" [ without ] ", true, EchoKind::LastPeek},
    {" Easy call error ", true, EchoKind::LastPeek},
    {" & after command,r ", true, EchoKind::LastPeek},
    {" w must be out of loop ", true, EchoKind::LastPeek},
    {" s must be out of loop ", true, EchoKind::LastPeek},
    {" Too many w ", true, EchoKind::LastPeek},
    {" Too many s ", true, EchoKind::LastPeek},
    {" Send not found ", true, EchoKind::LastPeek},
    {" w found after s ", true, EchoKind::LastPeek},
    {" Wait step is too long ", true, EchoKind::LastPeek},
    {" N without K ", true, EchoKind::LastPeek},
    {" Command-Line is not right.", false, EchoKind::LastPeek},
    {"Syntax error ", true, EchoKind::Command},
}};

constexpr ErrorText kOtherText{"Other Error ", true, EchoKind::LastPeek};

}  // namespace

ErrorText errorText(int code) {
    if (code < 0 || code >= static_cast<int>(kTexts.size())) return kOtherText;
    return kTexts[static_cast<std::size_t>(code)];
}

std::string formatError(int code, const ErrorContext& context) {
    const ErrorText text = errorText(code);
    std::string out;
    if (context.midLogLine) out += '\n';
    out += "ERROR! ";
    // Code 4 alone takes the section letter. Every other message is appended as it stands, so a
    // '%' in it is never interpreted.
    if (code == kMissingPart) {
        char message[32];
        std::snprintf(message, sizeof message, "Missing %c Part.\n", context.section);
        out += message;
    } else {
        out += text.message;
    }
    if (text.withLine) {
        // The T and V sections have no bank: a space stands in its place.
        const char bank = context.section > 'P' ? ' ' : context.bank;
        char line[64];
        std::snprintf(line, sizeof line, "in Line:%d , Part:%c%c\n", context.lineNumber, bank, context.section);
        out += line;
    }
    if (text.echo != EchoKind::None) {
        out += context.echoLine;
        out += '\n';
        out.append(context.echoColumn, ' ');
        // Only Number echoes widen the marker: reading "12345" leaves tildes at 5 and gives five
        // '~'. Every other echo kind, and a count of 0 or 1, gives a single '~'.
        const int tildes = text.echo == EchoKind::Number && context.tildes > 1 ? context.tildes : 1;
        out.append(static_cast<std::size_t>(tildes), '~');
    }
    return out;
}

}  // namespace synth::mml
