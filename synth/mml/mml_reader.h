#pragma once
// The MML compiler's reader: the source text framed with line ends and the end mark, cut into
// lines, comment blocks, sections and parts; blanks, comments and macros skipped or expanded;
// numbers and note lengths read. Faults are thrown as MmlError (see mml_error.h).
//
// A part is named by a bank digit '0'..'3' and a letter 'A'..'P'; a section by the character
// '$' (macros), 'T' (tempo), 'V' (voices) or '!' (title) with the bank '0'. Every part and every
// section is read from the top of the text, going from one line that selects it to the next,
// so that its text is the bodies of all its lines read as one stream.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace synth::mml {

class MmlReader {
public:
    static constexpr std::uint8_t kEndMark = 0x1A;
    static constexpr int kMacroNames = 62;
    static constexpr int kNoMacro = 62;  // macroIndex() of a character that names no macro

    // A place in the text with the start of the line it belongs to, for echoes.
    struct Mark {
        std::size_t position = 0;
        std::size_t lineStart = 0;
    };

    // Frames `text` as CR LF, text, CR LF, end mark. Text from a 0x1A byte on is never read.
    explicit MmlReader(std::span<const std::uint8_t> text);

    // --- Lines, sections and parts ---

    // Moves to the start of the next line that is not inside a comment block ("/" at the start of
    // a line opens one, "*" at the start of a later line closes it). Stays at the end mark.
    void nextSourceLine();
    // Moves to the body of the next line whose head selects the current part or section, or to
    // the end mark. Returns false at the end mark.
    bool findPartLine();
    // Starts reading a part (letter 'A'..'P', bank '0'..'3') or a section (bank '0') from the top.
    bool beginSection(char letter, char bank);
    // Clears the skip flag toggled by '%' heads (the compiler does so at the start of a part).
    void clearGlobalSkip() { globalSkip_ = false; }
    bool globalSkip() const { return globalSkip_; }

    // --- Characters ---

    // Skips blanks; at a line end or ';' ends a macro body or moves to the part's next line.
    int skipBlanks();
    // The next significant character (comments skipped), not consumed.
    int peekChar();
    // The next significant character, consumed unless it is the end mark.
    int nextChar();
    // Voice lines: skips blanks, ',' and ':' on this line; true when the line has ended.
    bool skipSeparators();
    // The raw byte at the reading position (no skipping) and a step over it.
    std::uint8_t current() const { return at(pos_); }
    void advance();

    // --- Operands ---

    enum class Operand { Required, Optional };
    // A decimal number, optionally preceded by one ',' and a '-'. Error 2 when a required one is
    // missing, 3 when it has six digits or lies outside low..high. None when an optional one is
    // absent.
    std::optional<int> readNumber(int low, int high, Operand operand = Operand::Required);
    // A length expression in ticks; none when there is none. `wholeNote` is the timebase.
    std::optional<std::int64_t> readLength(int wholeNote, int defaultLength);

    // --- Macros ---

    static int macroIndex(int c);
    // Reads every '$' line into the macro table; returns the number of lines read.
    int defineMacros();
    // At the character after a '$' command: continues reading in the macro's body.
    void callMacro();
    bool inMacro() const { return inMacro_; }

    // --- The voice-definition file (the same framing and comment blocks) ---

    // Moves past the line that begins with "*pcmfile"; false when there is none.
    bool findPcmfileSection();
    // Moves to the end of the number of the section line that names `voice`; false when no line
    // before the section's end (a line beginning with '*') does.
    bool findCfgVoice(int voice);

    // --- State for the compiler and the error echo ---

    char section() const { return section_; }
    char bank() const { return bank_; }
    int lineNumber() const { return lineNumber_; }
    std::size_t position() const { return pos_; }
    // Where the reader stands now, as an echo position.
    Mark here() const { return {pos_, lineStartHere()}; }
    // The position of the character the last peek returned.
    Mark lastPeek() const { return peekMark_; }
    Mark errorMark(int kind) const { return marks_[static_cast<std::size_t>(kind)]; }
    int digitCount() const { return digits_; }
    void setErrorMark(int kind, Mark mark) { marks_[static_cast<std::size_t>(kind)] = mark; }
    void recordCommand() { marks_[2] = peekMark_; }
    // Points the error report at another place (a wait's line for the synchronisation errors).
    void pointAt(Mark mark, int lineNumber, char letter, char bank);
    // The text of the line holding `mark`, from its recorded start to its line end.
    std::string_view lineText(Mark mark) const;
    std::span<const std::uint8_t> text() const { return text_; }
    std::uint8_t at(std::size_t position) const {
        return position < text_.size() ? text_[position] : kEndMark;
    }

private:
    struct Macro {
        std::size_t body = 0;
        std::size_t lineStart = 0;
        bool defined = false;
    };
    // Everything a look-ahead can change; restored when an optional operand is absent.
    struct Cursor {
        std::size_t pos = 0;
        std::size_t lineStart = 0;
        int lineNumber = 0;
        bool inMacro = false;
        std::size_t macroReturn = 0;
        std::size_t macroLineStart = 0;
        bool globalSkip = false;
        bool partSeen = false;
    };

    [[noreturn]] void fail(int code) const;
    bool toNextLine();
    bool readHead();
    bool readSectionHead();
    bool readPartHead();
    void endMacro();
    void skipComment();
    std::size_t lineStartHere() const { return inMacro_ ? macroLineStart_ : lineStart_; }
    Cursor save() const;
    void restore(const Cursor& cursor);

    std::vector<std::uint8_t> text_;
    std::size_t pos_ = 0;
    std::size_t lineStart_ = 0;
    int lineNumber_ = 0;
    char section_ = 'A';
    char bank_ = '0';
    bool partSeen_ = false;
    bool globalSkip_ = false;
    bool inMacro_ = false;
    std::size_t macroReturn_ = 0;
    std::size_t macroLineStart_ = 0;
    // Set when a macro body ended at a zero byte or the end mark: the character returned is not
    // at the reading position, so taking it must not step over a byte of the calling text.
    bool detached_ = false;
    std::array<Macro, kMacroNames> macros_{};
    std::array<Mark, 4> marks_{};  // error positions of kinds 1..3 (index 0 unused)
    Mark peekMark_{};
    int digits_ = 0;
    std::size_t pcmfileSection_ = 0;  // the start of the "*pcmfile" line
    int pcmfileLine_ = 0;
};

}  // namespace synth::mml
