#include "synth/mml/mml_reader.h"

#include "synth/mml/mml_error.h"

#include <algorithm>
#include <cstring>

namespace synth::mml {

namespace {

bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isLineEnd(int c) { return c == '\r' || c == '\n'; }

}  // namespace

// Example: the bytes "A c" become CR LF "A c" CR LF 0x1A. The leading line end lets toNextLine
// reach the first line like any other, and the end mark is always the last byte, which the scans
// rely on.
MmlReader::MmlReader(std::span<const std::uint8_t> text) {
    // Every scan stops at the first end mark, so nothing after one in the file is ever read.
    const auto end = std::find(text.begin(), text.end(), kEndMark);
    // Five framing bytes: two line ends of two bytes each and the end mark.
    text_.reserve(static_cast<std::size_t>(end - text.begin()) + 5);
    text_.push_back('\r');
    text_.push_back('\n');
    text_.insert(text_.end(), text.begin(), end);
    text_.push_back('\r');
    text_.push_back('\n');
    text_.push_back(kEndMark);
}

void MmlReader::fail(int code) const { throw MmlError{code}; }

void MmlReader::advance() {
    // Never steps over the end mark, so the position stays inside the text.
    if (at(pos_) != kEndMark) ++pos_;
}

// ---------------------------------------------------------------------------------------------
// Lines, heads and sections

bool MmlReader::toNextLine() {
    // The only end mark is the last byte, so a line feed found lies before it.
    const std::size_t last = text_.size() - 1;
    // At or past the end mark: the reader stays on it and counts no line.
    if (pos_ >= last) {
        pos_ = last;
        return false;
    }
    const void* lf = std::memchr(text_.data() + pos_, '\n', last - pos_);
    if (!lf) {
        pos_ = last;
        return false;
    }
    // Moves to the byte after the line feed and counts one line; the CR before that line feed
    // belongs to the line being left.
    pos_ = static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - text_.data()) + 1;
    ++lineNumber_;
    return true;
}

void MmlReader::nextSourceLine() {
    if (toNextLine()) {
        while (at(pos_) == '/') {
            // A comment block: up to and including the next line that begins with '*'.
            bool open = true;
            while (open) {
                if (!toNextLine()) break;
                open = at(pos_) != '*';
            }
            // After the closing '*' line, reading resumes on the line below it, which may open
            // another block. A file that ends inside a block leaves the reader at the end mark.
            if (open || !toNextLine()) break;
        }
    }
    lineStart_ = pos_;
}

bool MmlReader::findPartLine() {
    for (;;) {
        nextSourceLine();
        if (at(pos_) == kEndMark) return false;
        // A head that matches is consumed, so on success the reader stands at the line's body; a
        // non-matching line is passed over.
        if (readHead()) return true;
    }
}

bool MmlReader::readHead() {
    // '$', 'T', 'V' and '!' name sections; every other letter is a part.
    const bool isSection = section_ == '$' || section_ == 'T' || section_ == 'V' || section_ == '!';
    return isSection ? readSectionHead() : readPartHead();
}

bool MmlReader::readSectionHead() {
    // A leading '0' or '[' may stand in front of the section character.
    std::size_t p = pos_;
    // At most two such characters are skipped: "0[V", "[V" and "V" all select V.
    for (int i = 0; i < 2 && (at(p) == '0' || at(p) == '['); ++i) ++p;
    if (at(p) != static_cast<std::uint8_t>(section_)) return false;
    pos_ = p + 1;
    return true;
}

bool MmlReader::readPartHead() {
    // One bit per bank: bank '2' gives ownBank 4.
    const unsigned ownBank = 1u << (bank_ - '0');
    unsigned banks = 1;  // bit b: bank b
    bool implicitBank = true;
    bool group = false;
    bool selected = false;
    for (;;) {
        const std::uint8_t c = at(pos_);
        if (c <= ' ' || c >= 0x7F) break;  // blank, control or high byte: not consumed
        ++pos_;
        if (c >= '0' && c <= '3') {
            // A digit after letters starts a new bank set and drops the default bank 0, while
            // consecutive digits add to the set. "12A" selects A in banks 1 and 2.
            if (implicitBank) banks = 0;
            implicitBank = false;
            banks |= 1u << (c - '0');
        } else if (c >= 'A' && c <= 'P') {
            // Outside brackets, each letter resets the set to bank 0, so "1AB" names A in bank 1
            // and B in bank 0.
            if (c == static_cast<std::uint8_t>(section_) && (banks & ownBank)) selected = true;
            if (!group) {
                banks = 1;
                implicitBank = true;
            }
        } else if (c == '[') {
            // Inside brackets the bank set carries across letters, so "1[AB]" names both A and B
            // in bank 1.
            group = true;
        } else if (c == ']') {
            group = false;
            banks = 1;
            implicitBank = true;
        } else if (c == '?') {
            // Every part of bank 0, and parts of the other banks that an earlier line selected.
            if (bank_ == '0' || partSeen_) selected = true;
            break;
        } else if (c == '%') {
            // The toggle ends the head; a letter before it in the same head still selects.
            globalSkip_ = !globalSkip_;
            break;
        } else {
            break;  // the character is lost
        }
    }
    // Remembered so a later '?' head can select this part in banks other than 0.
    if (selected) partSeen_ = true;
    return selected;
}

bool MmlReader::beginSection(char letter, char bank) {
    section_ = letter;
    bank_ = bank;
    // All per-part state is reset and reading restarts at byte 0, because each part is gathered by
    // a fresh pass over the whole text.
    lineNumber_ = 0;
    partSeen_ = false;
    inMacro_ = false;
    detached_ = false;
    pos_ = 0;
    const bool found = findPartLine();
    if (found) lineStart_ = pos_ - 1;  // the last character of the head
    // Marks 1 and 2 start at the first body position, so an error raised before any peek echoes
    // there.
    marks_[1] = marks_[2] = {pos_, lineStart_};
    peekMark_ = marks_[1];
    return found;
}

void MmlReader::pointAt(Mark mark, int lineNumber, char letter, char bank) {
    // All three marks and the peek mark move together, so whichever echo kind the error uses
    // points at `mark`.
    marks_[1] = marks_[2] = marks_[3] = mark;
    peekMark_ = mark;
    lineNumber_ = lineNumber;
    section_ = letter;
    bank_ = bank;
}

std::string_view MmlReader::lineText(Mark mark) const {
    // Scans from the recorded start to the first CR, LF or end mark. The view borrows text_, so it
    // is valid only while the reader lives.
    std::size_t end = mark.lineStart;
    while (end < text_.size() && !isLineEnd(text_[end]) && text_[end] != kEndMark) ++end;
    const std::size_t start = mark.lineStart < end ? mark.lineStart : end;
    return {reinterpret_cast<const char*>(text_.data()) + start, end - start};
}

// ---------------------------------------------------------------------------------------------
// Characters

void MmlReader::endMacro() {
    inMacro_ = false;
    // Resumes at the byte after the macro name in the calling text.
    pos_ = macroReturn_;
}

int MmlReader::skipBlanks() {
    detached_ = false;
    for (;;) {
        const std::uint8_t c = at(pos_);
        if (c == ' ' || c == '\t') {
            ++pos_;
        } else if (isLineEnd(c) || c == ';') {
            if (inMacro_) {
                endMacro();
            } else {
                findPartLine();
            }
        } else {
            // The terminator is returned while the reader already stands back in the calling text.
            if ((c == kEndMark || c == 0) && inMacro_) {
                endMacro();
                detached_ = true;
            }
            return c;
        }
    }
}

void MmlReader::skipComment() {
    pos_ += 2;  // "/*"
    for (;;) {
        const std::uint8_t c = at(pos_);
        if (c == '*' && at(pos_ + 1) == '/') {
            pos_ += 2;
            return;
        }
        if (isLineEnd(c) || c == kEndMark) {
            // The comment goes on in the calling text or on the part's next line.
            if (inMacro_) {
                endMacro();
            } else if (c == kEndMark || !findPartLine()) {
                return;
            }
        } else {
            ++pos_;
        }
    }
}

int MmlReader::peekChar() {
    int c = skipBlanks();
    // A detached '/' is not at pos_, so looking at pos_ + 1 for '*' would test the wrong byte;
    // such a '/' is returned as it is.
    while (c == '/' && !detached_ && at(pos_ + 1) == '*') {
        skipComment();
        c = skipBlanks();
    }
    // Errors raised right after this look-ahead echo here. Inside a macro, the echoed line is the
    // macro's definition line.
    peekMark_ = {pos_, lineStartHere()};
    marks_[1] = peekMark_;
    return c;
}

int MmlReader::nextChar() {
    const int c = peekChar();
    // Nothing is consumed at the end mark, so repeated reads keep returning it; a detached
    // character was never at pos_.
    if (c != kEndMark && !detached_) ++pos_;
    detached_ = false;
    return c;
}

bool MmlReader::skipSeparators() {
    for (;;) {
        const std::uint8_t c = at(pos_);
        // Unlike skipBlanks, this stays on one line: it never moves to another line or leaves a
        // macro.
        if (c == ' ' || c == '\t' || c == ',' || c == ':') {
            ++pos_;
            continue;
        }
        marks_[1] = {pos_, lineStartHere()};
        return isLineEnd(c) || c == ';' || c == kEndMark;
    }
}

// ---------------------------------------------------------------------------------------------
// Operands

MmlReader::Cursor MmlReader::save() const {
    return {pos_, lineStart_, lineNumber_, inMacro_, macroReturn_, macroLineStart_, globalSkip_, partSeen_};
}

void MmlReader::restore(const Cursor& cursor) {
    pos_ = cursor.pos;
    lineStart_ = cursor.lineStart;
    lineNumber_ = cursor.lineNumber;
    inMacro_ = cursor.inMacro;
    macroReturn_ = cursor.macroReturn;
    macroLineStart_ = cursor.macroLineStart;
    globalSkip_ = cursor.globalSkip;
    partSeen_ = cursor.partSeen;
    detached_ = false;
}

std::optional<int> MmlReader::readNumber(int low, int high, Operand operand) {
    // Two save points: before the optional comma, so a missing required number echoes where the
    // operand should start; and after it, so a missing optional one keeps the comma consumed.
    const Cursor before = save();
    const Mark beforeMark = here();
    if (peekChar() == ',') nextChar();
    const Cursor afterComma = save();
    peekChar();
    // Mark 3 is the first character of the number, for the Number echo.
    marks_[3] = peekMark_;
    digits_ = 0;
    bool negative = false;
    if (peekChar() == '-') {
        nextChar();
        negative = true;
    }
    int value = 0;
    // Digits are read raw, so no blank, comment or line end may split a number.
    while (!detached_ && isDigit(at(pos_))) {
        ++digits_;
        // The sixth digit fails before value can overflow, since five digits reach at most 99999.
        if (digits_ > 5) fail(kIllegalFunctionCall);
        value = value * 10 + (at(pos_) - '0');
        ++pos_;
    }
    if (negative) value = -value;
    // A lone '-' also counts as no number; the optional path's restore takes it back.
    if (digits_ == 0) {
        if (operand == Operand::Optional) {
            restore(afterComma);
            return std::nullopt;
        }
        restore(before);
        marks_[1] = beforeMark;
        fail(kSyntaxError);
    }
    // Example: readNumber(0, 255) fails with error 3 on "300" and on "-5".
    if (value < -32768 || value > 32767 || value < low || value > high) fail(kIllegalFunctionCall);
    return value;
}

// Sums signed terms: a digit n gives wholeNote / n, "~n" gives n ticks, and each '.' adds half the
// previous dotted amount. '^' and '-' join terms, and the default length fills in where a term is
// missing. Example with wholeNote 192 and default 48: "4." gives 48 + 24 = 72, "8^16" gives 24 +
// 12 = 36, and "^" alone gives 48 + 48 = 96.
std::optional<std::int64_t> MmlReader::readLength(int wholeNote, int defaultLength) {
    enum class State { Nothing, SignPending, TermRead };
    State state = State::Nothing;
    std::int64_t sum = 0;
    std::int64_t sign = 1;
    std::int64_t last = 0;
    std::int64_t dotDivisor = 1;
    bool termSinceSign = false;
    for (;;) {
        const int c = peekChar();
        // A character left behind by a finished macro ends the length without being read.
        if (detached_) break;
        if (c == '^' || c == '-') {
            nextChar();
            if (!termSinceSign) sum += sign * defaultLength;
            sign = c == '^' ? 1 : -1;
            dotDivisor = 1;
            termSinceSign = false;
            state = State::SignPending;
        } else if (c == '~') {
            nextChar();
            last = *readNumber(0, 255);
            sum += sign * last;
            termSinceSign = true;
            state = State::TermRead;
            dotDivisor = 1;
        } else if (isDigit(c)) {
            // A digit is waiting, so a number is always read here. "0" gives a zero-length term
            // instead of a division by zero.
            const int n = *readNumber(0, 255, Operand::Optional);
            last = n == 0 ? 0 : wholeNote / n;
            sum += sign * last;
            termSinceSign = true;
            state = State::TermRead;
            dotDivisor = 1;
        } else if (c == '.') {
            nextChar();
            // A dot with no term before it dots the default length: "." with default 48 gives 48 +
            // 24.
            if (dotDivisor == 1 && !termSinceSign) {
                last = defaultLength;
                sum += sign * last;
            }
            dotDivisor *= 2;
            // Each further dot halves the amount added: "4.." gives 48 + 24 + 12.
            sum += sign * (last / dotDivisor);
            termSinceSign = true;
            state = State::TermRead;
        } else {
            break;  // ',' and anything else end the length
        }
        // Dots halve the divisor's reach quickly; past 2^40 every further dot adds 0.
        if (dotDivisor > (std::int64_t{1} << 40)) dotDivisor = std::int64_t{1} << 40;
    }
    // A trailing '^' or '-' takes the default length as its term.
    if (state == State::SignPending) sum += sign * defaultLength;
    // Example: "4-2" with wholeNote 192 gives 48 - 96, a negative total, and fails.
    if (sum < 0) fail(kIllegalFunctionCall);
    // Without any length characters, none is returned rather than a zero length.
    if (state == State::Nothing) return std::nullopt;
    return sum;
}

// ---------------------------------------------------------------------------------------------
// The voice-definition file

bool MmlReader::findPcmfileSection() {
    static constexpr std::string_view kName = "pcmfile";
    // Scans from the top of the text. A line matches when it begins with "*pcmfile", so a longer
    // name starting that way matches too.
    pos_ = 0;
    lineNumber_ = 0;
    for (;;) {
        nextSourceLine();
        if (at(pos_) == kEndMark) return false;
        bool match = at(pos_) == '*';
        for (std::size_t i = 0; match && i < kName.size(); ++i) match = at(pos_ + 1 + i) == kName[i];
        if (match) {
            // Remembered so that each findCfgVoice can rescan from the section head.
            pcmfileSection_ = pos_;
            pcmfileLine_ = lineNumber_;
            return true;
        }
    }
}

bool MmlReader::findCfgVoice(int voice) {
    // Every lookup restarts at the section head and reads forward to the next '*' line, passing
    // over lines that do not begin with a digit.
    pos_ = pcmfileSection_;
    lineNumber_ = pcmfileLine_;
    for (;;) {
        nextSourceLine();
        const std::uint8_t first = at(pos_);
        if (first == kEndMark || first == '*') return false;
        if (!isDigit(first)) continue;
        int value = 0;
        while (isDigit(at(pos_))) {
            // The value stops growing once it reaches 100000, so a long digit string cannot
            // overflow int.
            if (value < 100000) value = value * 10 + (at(pos_) - '0');
            ++pos_;
        }
        if (value == voice) {
            // All echo marks point just past the number, so a fault in the voice's data echoes
            // that line.
            marks_[1] = marks_[2] = marks_[3] = here();
            return true;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Macros

int MmlReader::macroIndex(int c) {
    // Upper case maps to 0..25, lower case to 26..51 and digits to 52..61 ('a' is 26, '9' is 61).
    // kNoMacro, 62, lies one past the table.
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return kNoMacro;
}

int MmlReader::defineMacros() {
    int lines = 0;
    // Macros live in the bank-0 '$' section. Each selected line defines the macro named by the
    // first character of its body.
    bool found = beginSection('$', '0');
    while (found) {
        const std::uint8_t name = at(pos_);
        marks_[1] = here();
        const int index = macroIndex(name);
        if (index == kNoMacro) fail(kMacroNameError);
        // A later line with the same name overwrites the earlier definition.
        Macro& macro = macros_[static_cast<std::size_t>(index)];
        // The body runs from after the name to the line end or ';', where skipBlanks ends the
        // macro.
        macro.body = pos_ + 1;
        // Echoes of faults inside the body show its whole line.
        std::size_t start = pos_;
        while (start > 0 && text_[start - 1] != '\n') --start;
        macro.lineStart = start;
        macro.defined = true;
        ++lines;
        found = findPartLine();
    }
    return lines;
}

void MmlReader::callMacro() {
    // There is only one level of expansion, because macroReturn_ holds a single return position.
    if (inMacro_) fail(kNestingMacro);
    marks_[1] = here();  // the name, one to the right of the '$'
    const int index = macroIndex(at(pos_));
    if (index == kNoMacro) fail(kMacroNameError);
    const Macro& macro = macros_[static_cast<std::size_t>(index)];
    if (!macro.defined) fail(kUndefinedMacro);
    // The return position skips the name character, so it is never read as a command.
    macroReturn_ = pos_ + 1;
    macroLineStart_ = macro.lineStart;
    inMacro_ = true;
    pos_ = macro.body;
}

}  // namespace synth::mml
