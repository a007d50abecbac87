/*
 * Translates one part's MML text into channel event bytes in the shared song buffer and tracks the
 * part's running time in ticks. run() pulls characters from the reader and sends notes and rests
 * to note() and every other character to command(), which hands the longer commands to their own
 * handlers. Time goes through addTime(), which credits the innermost open loop; loopEnd() later
 * multiplies that loop's sums into the enclosing level. Count and length bytes are reserved with
 * skip() and patched once known. Waits and sends are only recorded into the shared CompilerData
 * for the later synchronisation pass.
 */
#include "synth/mml/part_compiler.h"

#include <cmath>

namespace synth::mml {

namespace {

using Operand = MmlReader::Operand;
constexpr std::uint8_t kEnd = MmlReader::kEndMark;

// The chorus preset's taps: level reduction, feedback, delay, steps, interval, delta.
struct PresetTap {
    int reduction, feedback, delay, steps, interval, delta;
};
// chorusPreset() uses these taps in order, taking the first 2 to 8 entries.
constexpr std::array<PresetTap, 8> kChorusPreset{{
    {0, 0, 10, 2, 144, 1},
    {10, 0, 25, 2, 98, 1},
    {15, 0, 35, 4, 106, 1},
    {18, 0, 30, 4, 128, 1},
    {30, 0, 15, 3, 110, 1},
    {39, 0, 29, 2, 90, 1},
    {13, 0, 21, 2, 88, 1},
    {30, 0, 19, 2, 76, 1},
}};

// Both helpers keep only the low bits, so a negative operand is written in two's complement; for
// example, -1 becomes 0xFF.
std::uint8_t u8(int value) { return static_cast<std::uint8_t>(value); }
std::uint16_t u16(int value) { return static_cast<std::uint16_t>(value); }

}  // namespace

// The default length starts at a quarter of the timebase; for example, 48 ticks when the timebase
// is 192.
PartCompiler::PartCompiler(CompilerData& data, int part)
    : data_(data), reader_(*data.reader), out_(data.out), part_(part), defaultLength_(data.timebase / 4) {}

// Only note() and '&' check this; every other command still writes its event while skipping.
bool PartCompiler::skipping() const { return reader_.globalSkip() || partSkip_; }

int PartCompiler::number(int low, int high) { return *reader_.readNumber(low, high); }

std::int64_t PartCompiler::length() {
    const auto ticks = reader_.readLength(data_.timebase, defaultLength_);
    // A missing length is a syntax error here, unlike in note(), where it selects the one-byte
    // default form.
    if (!ticks) throw MmlError{kSyntaxError};
    return *ticks;
}

// Outside loops, time goes straight to the part total. Inside a loop it goes to the innermost
// loop's sum before or after its ':', and is only multiplied in when that loop closes.
void PartCompiler::addTime(std::int64_t ticks) {
    if (loopDepth_ == 0) {
        ticks_ = addTicks(ticks_, ticks);
        return;
    }
    LoopLevel& level = loops_[static_cast<std::size_t>(loopDepth_ - 1)];
    std::int64_t& sum = level.colon ? level.afterColon : level.beforeColon;
    sum = addTicks(sum, ticks);
}

void PartCompiler::run() {
    for (;;) {
        const int c = reader_.nextChar();
        if (c == kEnd) return;
        reader_.recordCommand();
        // Stops with Out of Memory when fewer than 16 bytes are left, before any handler starts
        // writing.
        if (out_.remaining() < 16) throw MmlError{kOutOfMemory};
        // Notes a..g, 'n' and the rests go to note(). Anything else is a command, and
        // afterCommand_ is set so that a following '&' is rejected.
        if ((c >= 'a' && c <= 'g') || c == 'n' || c == 'r' || c == 'R') {
            note(c);
        } else {
            command(c);
            afterCommand_ = true;
        }
    }
}

void PartCompiler::note(int c) {
    afterCommand_ = false;
    if (!noteSeen_) {
        data_.voiceMarks[0] |= kVoiceUsed;
        noteSeen_ = true;
    }
    int code = 0;
    const bool isNote = c != 'r' && c != 'R';
    if (!isNote) {
        // 0x75 is the rest code. A rest also counts as a command for the '&' check.
        code = 0x75;
        afterCommand_ = true;
    } else if (c == 'n') {
        // An absolute note number 0..95. An optional comma separates it from the length.
        code = number(0, 95);
        if (reader_.peekChar() == ',') reader_.nextChar();
    } else {
        // Semitone of each letter within its octave, with c at 0.
        static constexpr int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // a..g
        code = kSteps[c - 'a'];
        const int accidental = reader_.peekChar();
        if (accidental == '+' || accidental == '-') {
            reader_.nextChar();
            code += accidental == '+' ? 1 : -1;
        }
        // Octave 1 starts at code 0, so 'o4 e+' gives 4 + 1 + 36 = 41. Anything outside 0..95 is
        // an error.
        code += (octave_ - 1) * 12;
        if (code < 0 || code > 95) throw MmlError{kOutOfOctave};
    }
    // The length is read even when skipping, so the reader moves past it.
    const auto ticks = reader_.readLength(data_.timebase, defaultLength_);
    // While skipping, only 'R' rests are written and timed. Other notes and 'r' rests are dropped.
    if (skipping() && c != 'R') return;
    if (!ticks) {
        // With no explicit length, a single byte with the high bit set stands for the default
        // length.
        out_.put8(u8(code + 0x80));
        addTime(defaultLength_);
        return;
    }
    std::int64_t left = *ticks;
    // Lengths over 255 ticks are split into 255-tick pieces, tied with 0x74 for notes; rests just
    // repeat. For example, a 600-tick note writes code FF 74 code FF 74 code 90, since 600 - 510 =
    // 90.
    while (left > 255) {
        out_.put8(u8(code));
        out_.put8(0xFF);
        if (isNote) out_.put8(0x74);
        left -= 255;
    }
    out_.put8(u8(code));
    out_.put8(u8(static_cast<int>(left)));
    addTime(*ticks);
}

void PartCompiler::command(int c) {
    switch (c) {
    case '&':
        // A tie must follow a note or an 'n' directly.
        if (afterCommand_) throw MmlError{kTieAfterCommand};
        if (!skipping()) out_.put8(0x74);
        break;
    case 'o':
        octave_ = number(1, 8);
        break;
    case '<':
        if (octave_ < 1) throw MmlError{kOutOfOctave};
        --octave_;
        break;
    case '>':
        if (octave_ > 8) throw MmlError{kOutOfOctave};
        ++octave_;
        break;
    case 'l': {
        const std::int64_t ticks = length();
        // The default length is written as one byte, so anything over 255 ticks is rejected.
        if (ticks > 255) throw MmlError{kIllegalFunctionCall};
        out_.put8(0x6A);
        out_.put8(u8(static_cast<int>(ticks)));
        defaultLength_ = static_cast<int>(ticks);
        break;
    }
    case '@': {
        const int voice = number(0, 255);
        out_.put8(0x73);
        out_.put8(u8(voice));
        // Marks the voice as used. Setting noteSeen_ stops the first note from also marking voice
        // 0.
        data_.voiceMarks[static_cast<std::size_t>(voice)] |= kVoiceUsed;
        noteSeen_ = true;
        break;
    }
    case 'V':
    case 'v':
        out_.put8(0x6D);
        // The operand range is shifted by the '_V' offset, so the written volume always lands in
        // 0..135. For example, with offset 10, 'v125' writes 135.
        out_.put8(u8(number(-volumeOffset_, 135 - volumeOffset_) + volumeOffset_));
        break;
    case '_': {
        const int next = reader_.peekChar();
        if (next == 'V' || next == 'v') {
            reader_.nextChar();
            // This only changes how later 'v' commands are read; it writes nothing.
            volumeOffset_ = number(-127, 127);
        } else if (next == '_') {
            reader_.nextChar();
            const int n = number(-24, 24);
            out_.put8(0x67);
            out_.put8(u8(n));
        } else {
            const int n = number(-95, 95);
            out_.put8(0x66);
            out_.put8(u8(n));
        }
        break;
    }
    case '(':
    case ')':
    case '{':
    case '}': {
        // The operand defaults to 1. '{' shares the 0x68 event with '}' but writes the negated
        // amount.
        const int n = reader_.readNumber(0, 127, Operand::Optional).value_or(1);
        if (c == '(') out_.put8(0x6F);
        if (c == ')') out_.put8(0x6E);
        if (c == '{' || c == '}') out_.put8(0x68);
        out_.put8(u8(c == '{' ? -n : n));
        break;
    }
    case 'p':
        out_.put8(0x70);
        out_.put8(u8(number(-127, 127)));
        break;
    case 'D': {
        const int n = number(-32767, 32767);
        // Values that fit a signed byte use the short 0x77 form; others use the 16-bit 0x7E form.
        if (n >= -128 && n <= 127) {
            out_.put8(0x77);
            out_.put8(u8(n));
        } else {
            out_.put8(0x7E);
            out_.put16(u16(n));
        }
        break;
    }
    case 'O':
        out_.put8(0x7F);
        out_.put8(u8(number(0, 4)));
        break;
    case 'm':
        out_.put8(0x7A);
        out_.put8(u8(number(0, 8)));
        break;
    case 'Q':
        out_.put8(0xE1);
        out_.put8(u8(number(0, 32)));
        break;
    case 'q': {
        const int add = number(0, 255);
        int minimum = 1;
        // The minimum is read only when a comma follows; otherwise it is 1.
        if (reader_.peekChar() == ',') minimum = number(1, 255);
        out_.put8(0x72);
        out_.put8(u8(add));
        out_.put8(u8(minimum));
        break;
    }
    case 'A':
        out_.put8(0x6C);
        out_.put8(u8(number(16, 127)));
        break;
    case 'C':
        out_.put8(0x6B);
        out_.put8(u8(number(0, 1)));
        break;
    case 'H':
        out_.put8(0xE2);
        out_.put8(u8(number(0, 1)));
        break;
    case 'K':
        out_.put8(0xFE);
        out_.put8(u8(number(0, 16)));
        // Allows 'N' text events for the rest of this part.
        textKey_ = true;
        break;
    case 'N':
        text();
        break;
    case 't': {
        const int tempo = number(6, 255);
        out_.put8(0x71);
        // The tempo becomes the 16-bit value 165600 / (tempo × timebase/4). For example, timebase
        // 192 and t120 give 165600 / 5760 = 28 after truncation.
        out_.put16(u16(165600 / (tempo * (data_.timebase / 4))));
        content_ = true;
        break;
    }
    case 'M':
        oscillator(0x76);
        break;
    case 'I':
        oscillator(0xE8);
        break;
    case 'E':
        envelope();
        break;
    case 'F':
        volumeEnvelope();
        break;
    case 'P':
        sweep();
        break;
    case 'L':
        // Records the repeat point's output offset and the part time at that moment. repeatPoints_
        // counts the points so synchronisation can tell whether one follows a given wait.
        repeatPosition_ = out_.position();
        out_.put8(0x79);
        repeatTicks_ = ticks_;
        ++repeatPoints_;
        break;
    case '[':
        loopStart();
        break;
    case ':':
        if (loopDepth_ == 0) throw MmlError{kColonWithoutOpen};
        out_.put8(0x62);
        // From here on, addTime() credits the loop's after-colon sum, which loopEnd() counts one
        // time fewer than the rest of the loop.
        loops_[static_cast<std::size_t>(loopDepth_ - 1)].colon = true;
        break;
    case ']':
        loopEnd();
        break;
    case 'S':
        out_.put8(0x63);
        // Remembers the phrase's start time and loop depth, so 'T' can measure it and 'U' can add
        // its length.
        phraseState_ = 1;
        phraseStart_ = ticks_;
        phraseDepth_ = loopDepth_;
        phraseExtraDepth_ = 0;
        break;
    case 'T':
        phraseEnd();
        break;
    case 'U':
        phraseCall();
        break;
    case '#':
        effect();
        break;
    case '%': {
        const auto n = reader_.readNumber(0, 1, Operand::Optional);
        // Without an operand, the part skip toggles.
        partSkip_ = n ? *n == 1 : !partSkip_;
        break;
    }
    case '$':
        reader_.callMacro();
        break;
    case 'w':
        wait();
        break;
    case 's':
        send();
        break;
    default:
        throw MmlError{kSyntaxError};
    }
}

void PartCompiler::oscillator(std::uint8_t event) {
    const int cycle = number(-32767, 32767);
    out_.put8(event);
    out_.put16(u16(cycle));
    // A zero cycle turns the oscillator off and takes no further operands.
    if (cycle == 0) return;
    const int speed = number(0, 255);
    const int delay = number(0, 255);
    const int step = number(-32767, 32767);
    out_.put8(u8(speed));
    out_.put8(u8(delay));
    out_.put16(u16(step));
}

void PartCompiler::text() {
    if (!textKey_) throw MmlError{kTextWithoutKey};
    out_.put8(0xFD);
    // Reserves the length byte; it is patched once the copy is done.
    const std::size_t lengthByte = out_.skip();
    // The opening quote is optional.
    if (reader_.current() == '"') reader_.advance();
    int copied = 0;
    for (;;) {
        const std::uint8_t c = reader_.current();
        // A control character ends the text and is left unread. A closing quote is consumed but
        // not copied.
        if (c < 0x20) break;
        reader_.advance();
        if (c == '"') break;
        if (copied == 255) {
            // The length byte holds at most 255.
            reader_.setErrorMark(3, {reader_.position() - 1, reader_.errorMark(2).lineStart});
            throw MmlError{kIllegalFunctionCall};
        }
        out_.put8(c);
        ++copied;
    }
    out_.patch8(lengthByte, u8(copied));
    content_ = true;
}

void PartCompiler::envelope() {
    out_.put8(0x78);
    int c = reader_.peekChar();
    if (c == 'N') {
        reader_.nextChar();
        // 'EN' writes a single byte, 0x10 + set, or 0x14 when no set is given.
        const int set = reader_.readNumber(0, 3, Operand::Optional).value_or(4);
        out_.put8(u8(0x10 + set));
        return;
    }
    int index = 0;
    // A two-letter parameter name picks the starting index. A digit or comma starts at index 0.
    if (!(c >= '0' && c <= '9') && c != ',') {
        const int first = reader_.nextChar();
        const int second = reader_.nextChar();
        const auto is = [&](char a, char b) { return first == a && second == b; };
        if (is('A', 'L')) {
            index = 0;
        } else if (is('A', 'R')) {
            index = 1;
        } else if (is('D', 'R') || is('S', 'L')) {
            // A trailing 'B' moves DR to index 4 and SL to index 5.
            index = first == 'D' ? 2 : 3;
            if (reader_.peekChar() == 'B') {
                reader_.nextChar();
                index += 2;
            }
        } else if (is('S', 'R')) {
            index = 6;
        } else if (is('R', 'R')) {
            index = 7;
        } else if (is('T', 'L')) {
            index = 8;
        } else if (is('M', 'R')) {
            index = 9;
        } else {
            throw MmlError{kSyntaxError};
        }
    }
    out_.put8(u8(index));
    const std::size_t countByte = out_.skip();
    int count = 0;
    // Fills consecutive indices, one per comma-separated field, and stops after index 9 or when no
    // comma follows. For example, 'EDR10,,5' writes indices 2, 3 and 4 as 10, 0x80 and 5, with a
    // count of 3.
    for (;;) {
        int value = 0x80;  // parameter kept
        if (reader_.peekChar() != ',') {
            // Ranges depend on the index: 0 and 8 take 0..127, 3 and 5 are signed, 9 takes 0..12,
            // and the rest take 0..95.
            if (index == 0 || index == 8) {
                value = number(0, 127);
            } else if (index == 3 || index == 5) {
                value = number(-127, 127);
            } else if (index == 9) {
                value = number(0, 12);
            } else {
                value = number(0, 95);
            }
        }
        out_.put8(u8(value));
        ++count;
        ++index;
        if (index >= 10 || reader_.peekChar() != ',') break;
        reader_.nextChar();
    }
    out_.patch8(countByte, u8(count));
}

void PartCompiler::volumeEnvelope() {
    out_.put8(0xE7);
    const int mode = number(0, 3);
    out_.put8(u8(mode));
    // Mode 0 carries no further data.
    if (mode == 0) return;
    int level = number(-63, 63);
    out_.put8(u8(level));
    int segments = 0;
    for (;;) {
        // Each segment is a length and a change, optionally comma-separated. The list ends at the
        // first missing length, and at most 8 segments are allowed.
        if (reader_.peekChar() == ',') reader_.nextChar();
        const auto ticks = reader_.readLength(data_.timebase, defaultLength_);
        if (!ticks) break;
        // The length byte holds 1..255; 0 would divide by zero.
        if (*ticks == 0 || *ticks > 255) throw MmlError{kIllegalFunctionCall};
        const int change = number(-63, 63);
        // The running level must stay within -63..63 at the end of every segment.
        level += change;
        if (level < -63 || level > 63) throw MmlError{kIllegalFunctionCall};
        if (++segments > 8) throw MmlError{kSyntaxError};
        const int len = static_cast<int>(*ticks);
        out_.put8(u8(len));
        // Each segment is stored as its length and a per-tick slope in 1/256 units. For example,
        // +10 over 48 ticks gives 2560 / 48 = 53.
        out_.put16(u16(change * 256 / len));
    }
    if (segments == 0) throw MmlError{kSyntaxError};
    // A zero byte ends the segment list.
    out_.put8(0);
}

void PartCompiler::sweep() {
    out_.put8(0xE0);
    const int n = number(-95, 95);
    // From 36 semitones up the step no longer fits its 32 bits.
    if (n >= 36) throw MmlError{kIllegalFunctionCall};
    // A zero interval writes a zero word and ends the event.
    if (n == 0) {
        out_.put16(0);
        return;
    }
    // The glide defaults to the default length. A comma introduces an explicit glide, which again
    // falls back to the default when absent.
    std::int64_t glide = defaultLength_;
    if (reader_.peekChar() == ',') {
        reader_.nextChar();
        glide = reader_.readLength(data_.timebase, defaultLength_).value_or(defaultLength_);
    }
    // A glide of 0 ticks would divide by zero.
    if (glide <= 0 || glide > 255) throw MmlError{kIllegalFunctionCall};
    const double twelfth = 1.0 / 12.0;
    // 2^(n/12) in 4.28 fixed point, minus 1.0 (1 << 28), is the signed pitch step over the whole
    // glide. For example, n = 12 gives 2^29 - 2^28 = 2^28, so a 48-tick glide writes 96 and then
    // 268435456 / 48 = 5592405.
    const long double ratio = std::exp2(static_cast<long double>(n) * static_cast<long double>(twelfth) + 28.0L);
    const auto low = static_cast<std::uint32_t>(static_cast<std::int64_t>(ratio));
    const auto step = static_cast<std::int32_t>(low - (std::uint32_t{1} << 28));
    out_.put16(u16(static_cast<int>(2 * glide)));
    out_.put32(static_cast<std::uint32_t>(step / static_cast<std::int32_t>(glide)));
}

void PartCompiler::effect() {
    const int form = reader_.nextChar();
    // The form is the single character after '#'.
    switch (form) {
    case '0':
    case '1':
        out_.put8(0x7B);
        out_.put8(u8(form - '0'));
        break;
    case 'k':
        out_.put8(0x69);
        out_.put8(u8(number(0, 127)));
        break;
    case 'R': {
        const int gain = number(0, 255);
        out_.put8(0x7C);
        out_.put8(u8(gain));
        // A zero gain writes the gain alone.
        if (gain != 0) {
            const int feedback = number(0, 255);
            const int delay = number(0, 255);
            const int source = number(0, 2);
            out_.put8(u8(feedback));
            out_.put16(u16(delay));
            out_.put8(u8(source));
        }
        content_ = true;
        break;
    }
    case 'G': {
        static constexpr int kLow[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        // Nine operands with these upper bounds. The fifth is written as 16 bits and the others as
        // bytes.
        static constexpr int kHigh[9] = {5, 7, 255, 255, 127, 255, 255, 255, 3};
        int values[9];
        for (int i = 0; i < 9; ++i) values[i] = number(kLow[i], kHigh[i]);
        out_.put8(0x7D);
        for (int i = 0; i < 4; ++i) out_.put8(u8(values[i]));
        out_.put16(u16(values[4]));
        for (int i = 5; i < 9; ++i) out_.put8(u8(values[i]));
        content_ = true;
        break;
    }
    case 'B': {
        const int unit = number(0, 5);
        const int source = number(0, 1);
        const int third = number(-1, 3);
        out_.put8(0xE6);
        out_.put8(u8(unit));
        out_.put8(u8(source));
        out_.put8(u8(third));
        content_ = true;
        break;
    }
    case 'C':
        chorusPreset();
        break;
    default:
        throw MmlError{kSyntaxError};
    }
}

void PartCompiler::chorusPreset() {
    // Writes the same 0xE6 routing event as '#B', then one 0x7D tap event for each preset tap in
    // use.
    const int unit = number(0, 5);
    out_.put8(0xE6);
    out_.put8(u8(unit));
    out_.put8(u8(number(0, 1)));
    out_.put8(u8(number(-1, 3)));
    const int level = number(0, 255);
    const int taps = number(2, 8);
    const int pairs = number(0, 4);
    for (int i = 0; i < taps; ++i) {
        const PresetTap& tap = kChorusPreset[static_cast<std::size_t>(i)];
        out_.put8(0x7D);
        out_.put8(u8(unit));
        out_.put8(u8(i));
        // Each tap's level is the requested level minus the tap's reduction, floored at 0. For
        // example, level 20 gives 20, 10, 5, 2 and 0 for the first five taps.
        out_.put8(u8(level > tap.reduction ? level - tap.reduction : 0));
        out_.put8(u8(tap.feedback));
        out_.put16(u16(tap.delay));
        out_.put8(u8(tap.steps));
        out_.put8(u8(tap.interval));
        out_.put8(u8(tap.delta));
        // The first 2 × pairs taps alternate 1 and 2, and later taps get 0. For example, pairs = 1
        // gives taps 0 and 1 the values 1 and 2.
        out_.put8(u8(i < 2 * pairs ? i % 2 + 1 : 0));
    }
    content_ = true;
}

void PartCompiler::loopStart() {
    if (loopDepth_ == kMaxLoopDepth) throw MmlError{kTooManyLoops};
    out_.put8(0x60);
    LoopLevel& level = loops_[static_cast<std::size_t>(loopDepth_)];
    // Clears the sums and colon flag left by an earlier loop at this depth.
    level = LoopLevel{};
    // Reserves the repeat-count byte. The count follows ']' and is patched in by loopEnd().
    level.countByte = out_.skip();
    ++loopDepth_;
    if (loopDepth_ + phraseExtraDepth_ > phraseDepth_) phraseExtraDepth_ = loopDepth_ - phraseDepth_;
}

void PartCompiler::loopEnd() {
    if (loopDepth_ == 0) throw MmlError{kCloseWithoutOpen};
    const LoopLevel level = loops_[static_cast<std::size_t>(--loopDepth_)];
    out_.put8(0x61);
    const int count = number(2, 255);
    out_.patch8(level.countByte, u8(count));
    // Before-colon time counts count times and after-colon time count - 1 times, and the total
    // goes to the enclosing level. For example, '[c4:d4]3' with 48-tick notes adds 3×48 + 2×48 =
    // 240.
    addTime(addTicks(multiplyTicks(count, level.beforeColon), multiplyTicks(count - 1, level.afterColon)));
}

void PartCompiler::phraseEnd() {
    out_.put8(0x64);
    // 'T' is only valid after 'S' and at the same loop depth.
    if (phraseState_ != 1 || loopDepth_ != phraseDepth_) throw MmlError{kEasyCallError};
    phraseState_ = 2;
    phraseLength_ = ticks_ - phraseStart_;
}

void PartCompiler::phraseCall() {
    out_.put8(0x65);
    if (phraseState_ != 2) throw MmlError{kEasyCallError};
    // Rejected when the current depth plus phraseExtraDepth_ exceeds kMaxLoopDepth.
    if (loopDepth_ + phraseExtraDepth_ > kMaxLoopDepth) throw MmlError{kTooManyLoops};
    // The call's time is the measured phrase length.
    addTime(phraseLength_);
}

void PartCompiler::wait() {
    // Waits are allowed only at the top level and outside an open phrase, because the rests are
    // later inserted once, at a single output offset, with a single tick count.
    if (loopDepth_ > 0 || phraseState_ == 1) throw MmlError{kWaitInLoop};
    if (static_cast<int>(data_.waits.size()) >= kMaxWaits) throw MmlError{kTooManyWaits};
    WaitEntry entry;
    entry.part = part_;
    entry.ticks = ticks_;
    // The output offset where synchronise() will insert the rests.
    entry.output = out_.position();
    entry.repeatPointsBefore = repeatPoints_;
    entry.line = reader_.lineNumber();
    entry.mark = reader_.errorMark(2);
    // The shared sequence number orders all waits and sends across parts.
    entry.sequence = data_.sequence++;
    data_.waits.push_back(entry);
    waits_ = true;
}

void PartCompiler::send() {
    if (loopDepth_ > 0 || phraseState_ == 1) throw MmlError{kSendInLoop};
    if (static_cast<int>(data_.sends.size()) >= kMaxSends) throw MmlError{kTooManySends};
    SendEntry entry;
    // Maps the letters A..P or a..p to bits 0..15 of a bank's mask.
    const auto letterBit = [](int c) -> int {
        if (c >= 'A' && c <= 'P') return c - 'A';
        if (c >= 'a' && c <= 'p') return c - 'a';
        return -1;
    };
    int c = reader_.nextChar();
    int bank = 0;
    bool bankGiven = false;
    // An optional digit picks bank 0..3 for a single target.
    if (c >= '0' && c <= '3') {
        bank = c - '0';
        bankGiven = true;
        c = reader_.nextChar();
    }
    // '?' targets every part in the bank.
    if (c == '?') {
        entry.targets[static_cast<std::size_t>(bank)] = 0xFFFF;
    } else if (letterBit(c) >= 0) {
        entry.targets[static_cast<std::size_t>(bank)] |= static_cast<std::uint16_t>(1u << letterBit(c));
    } else if (c == '"') {
        if (bankGiven) throw MmlError{kSyntaxError};
        for (;;) {
            c = reader_.nextChar();
            if (c == '"') break;
            int itemBank = 0;
            if (c >= '0' && c <= '3') {
                itemBank = c - '0';
                c = reader_.nextChar();
            }
            if (letterBit(c) < 0) throw MmlError{kSyntaxError};
            entry.targets[static_cast<std::size_t>(itemBank)] |= static_cast<std::uint16_t>(1u << letterBit(c));
        }
    } else {
        throw MmlError{kBadSendTarget};
    }
    // A part never releases itself, so its own bit is cleared. For example, part 17 clears bit 1
    // of bank 1.
    entry.targets[static_cast<std::size_t>(part_ / 16)] &= static_cast<std::uint16_t>(~(1u << (part_ % 16)));
    entry.part = part_;
    entry.ticks = ticks_;
    entry.line = reader_.lineNumber();
    entry.sequence = data_.sequence++;
    data_.sends.push_back(entry);
}

}  // namespace synth::mml
