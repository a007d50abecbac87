/*
 * Parses a voice-definition text into a VoiceDefinitions table. read_voice_defs walks the bytes
 * one at a time, skips ';' comments and anything outside a section, and at each '*' reads the
 * section name and passes the shared DefinitionText cursor to the matching reader. Each reader
 * takes tokens until token() reports "*". That "*" is left unread, so the outer loop's next get()
 * lands on the '*' that opens the next section. Entries that do not fit are reported through
 * warn() and skipped, and the read goes on. The "*drum" sections fill drum sets in file order,
 * counted by drumSetsRead.
 */
#include "synth/smf/voice_definitions.h"

#include <algorithm>
#include <string_view>

namespace synth::smf {
namespace {

constexpr std::size_t kMaxTokenBytes = 255;
constexpr std::string_view kEndOfSection = "*";

bool isSeparator(int c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',' || c == ':' || c == '=';
}

// Characters of the file with one step of put-back, as the reader walks it.
class DefinitionText {
public:
    explicit DefinitionText(std::span<const std::uint8_t> text) : text_(text) {}

    // Bytes come back as 0..255 and the end of the text as -1, so the end marker never equals a
    // byte value.
    int get() { return position_ < text_.size() ? text_[position_++] : -1; }
    void putBack(int c) {
        // Putting back -1 does nothing, so a reader that hit the end does not step back onto the
        // last byte.
        if (c >= 0 && position_ > 0) --position_;
    }
    std::size_t position() const { return position_; }

    // Consumes the '\n' too, so a ';' comment takes its line end with it.
    void skipLine() {
        for (int c = get(); c >= 0 && c != '\n'; c = get()) {
        }
    }

    // Skips separators and comments; the first other character is put back.
    void skipSeparators() {
        for (;;) {
            const int c = get();
            if (c < 0) return;
            if (c == ';') {
                skipLine();
            } else if (!isSeparator(c)) {
                putBack(c);
                return;
            }
        }
    }

    // The next token, or "*" at a section start or the end of the file. A token longer than
    // 255 bytes keeps its first 255.
    std::string token() {
        skipSeparators();
        int c = get();
        if (c < 0) return std::string(kEndOfSection);
        // With the '*' left in place, every later call in this section also returns "*", and the
        // caller's get() starts the next section on it.
        if (c == '*') {
            putBack(c);
            return std::string(kEndOfSection);
        }
        std::string out;
        // The token is never empty here, because skipSeparators left a character that is neither a
        // separator nor ';'. A ';' right after a token ends the token, and the comment is skipped
        // on the next call.
        while (c >= 0 && !isSeparator(c) && c != ';') {
            // Bytes past 255 are read and dropped, so the cursor still ends after the whole token.
            if (out.size() < kMaxTokenBytes) out.push_back(static_cast<char>(c));
            c = get();
        }
        putBack(c);
        return out;
    }

private:
    std::span<const std::uint8_t> text_;
    std::size_t position_ = 0;
};

// A decimal number with an optional sign, as atoi reads it (0 when there are no digits), held
// inside +-kNumberLimit: every field is a byte or a small count, and the readers and the
// converter add to and subtract from them ("*drumsetno" 1-based, envelope + 0x0F), which must
// not overflow an int whatever the file says.
constexpr long long kNumberLimit = 1 << 24;

// Digits stop at the first non-digit, so "12abc" gives 12 and "*" gives 0. Each step is clamped,
// so "99999999" stops at 16777216.
int number(std::string_view token) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    long long value = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
        value = std::min(value * 10 + (token[i] - '0'), kNumberLimit);
    }
    return static_cast<int>(negative ? -value : value);
}

void warn(MessageBuffer& msgbuf, const char* section, int entry, const char* what) {
    msgbuf.appendf("something wrong in def. file at %s:[%d]%s\n", section, entry, what);
}

bool validSlot(int slot) { return slot >= 0 && slot < VoiceDefinitions::kVoiceSlots; }

void readPcmFile(DefinitionText& in, VoiceDefinitions& defs, MessageBuffer& msgbuf) {
    for (int entry = 0;; ++entry) {
        std::string token = in.token();
        if (token == kEndOfSection) return;
        // Only this token is dropped, and the next one is read as the slot. The entry number still
        // advances.
        if (token.front() == '\\') continue;  // a note value only the MML compiler reads
        const int slot = number(token);
        std::string name = in.token();
        if (name == kEndOfSection) return;
        if (!validSlot(slot)) {
            warn(msgbuf, "pcmfile", entry, "slot");
        } else if (name.size() > VoiceDefinitions::kMaxNameBytes) {
            warn(msgbuf, "pcmfile", entry, "name");
        } else {
            defs.voiceNames[static_cast<std::size_t>(slot)] = std::move(name);
        }
    }
}

// Reads entries of `count` numbers until the section ends; a short last entry is filled with 0.
template <std::size_t count, typename Store>
void readEntries(DefinitionText& in, Store&& store) {
    for (int entry = 0;; ++entry) {
        std::string token = in.token();
        if (token == kEndOfSection) return;
        // If the section ends mid-entry, every further token() gives "*", which number() reads as
        // 0. The missing fields become 0 and the entry is still stored.
        std::array<int, count> values{};
        values[0] = number(token);
        for (std::size_t i = 1; i < count; ++i) values[i] = number(in.token());
        store(entry, values);
    }
}

void readPrograms(DefinitionText& in, VoiceDefinitions& defs, MessageBuffer& msgbuf) {
    readEntries<6>(in, [&](int entry, const std::array<int, 6>& v) {
        // Entries past 128 and bad voice slots are reported and not stored. An envelope set
        // outside 1..4 is only reported, and the entry is kept.
        if (entry >= VoiceDefinitions::kPrograms) return warn(msgbuf, "prog", entry, "too many entries");
        if (!validSlot(v[0])) return warn(msgbuf, "prog", entry, "voice slot");
        if (v[1] < 1 || v[1] > 4) warn(msgbuf, "prog", entry, "envelope");
        defs.programs[static_cast<std::size_t>(entry)] = {v[0], v[1], v[2], v[3], v[4], v[5]};
    });
}

void readDrums(DefinitionText& in, VoiceDefinitions& defs, MessageBuffer& msgbuf) {
    // The set index is fixed before the section is read and bumped afterwards, even for a refused
    // set, so each "*drum" section is one set: the third one fills drums[2].
    const int set = defs.drumSetsRead;
    readEntries<5>(in, [&](int entry, const std::array<int, 5>& v) {
        if (set >= VoiceDefinitions::kDrumSets) return warn(msgbuf, "drum", entry, "too many drum sets");
        if (entry >= VoiceDefinitions::kDrumNotes) return warn(msgbuf, "drum", entry, "too many entries");
        if (!validSlot(v[0])) return warn(msgbuf, "drum", entry, "voice slot");
        if (v[1] < 1 || v[1] > 4) warn(msgbuf, "drum", entry, "envelope");
        defs.drums[static_cast<std::size_t>(set)][static_cast<std::size_t>(entry)] = {v[0], v[1], v[2], v[3], v[4]};
    });
    ++defs.drumSetsRead;
}

void readDrumSetPrograms(DefinitionText& in, VoiceDefinitions& defs, MessageBuffer& msgbuf) {
    for (int entry = 0;; ++entry) {
        const std::string token = in.token();
        if (token == kEndOfSection) return;
        if (defs.drumSetProgramCount >= VoiceDefinitions::kDrumSets) {
            warn(msgbuf, "drumsetno", entry, "too many entries");
            continue;
        }
        // Stored 0-based: a file value of 1 becomes 0, and 0 becomes -1.
        defs.drumSetPrograms[static_cast<std::size_t>(defs.drumSetProgramCount++)] = number(token) - 1;
    }
}

}  // namespace

int VoiceDefinitions::drumSetFor(int program) const {
    // With "*drumsetno 1 17" and a count of 2, program 16 gives set 1, and a program not listed
    // gives set 0.
    const int sets = std::min(drumSetCount, kDrumSets);
    for (int s = 0; s < sets; ++s) {
        if (drumSetPrograms[static_cast<std::size_t>(s)] == program) return s;
    }
    return 0;
}

std::expected<VoiceDefinitions, SmfError> read_voice_defs(std::span<const std::uint8_t> text, MessageBuffer& msgbuf) {
    VoiceDefinitions defs;
    DefinitionText in(text);
    // Outside sections every character but ';' and '*' is passed over, including the body of an
    // unknown section, up to the next '*'.
    for (int c = in.get(); c >= 0; c = in.get()) {
        if (c == ';') {
            in.skipLine();
            continue;
        }
        if (c != '*') continue;
        const std::string name = in.token();
        if (name == "pcmfile") {
            readPcmFile(in, defs, msgbuf);
        } else if (name == "program") {
            readPrograms(in, defs, msgbuf);
        } else if (name == "drumset") {
            const std::string count = in.token();
            // A "*drumset" with no count before the next section or the end stops the whole read.
            // The message also goes to msgbuf, and the error carries the cursor position.
            if (count == kEndOfSection) {
                const std::string message = "error in kvx.cfg '*drumset'\n";
                msgbuf.append(message);
                return std::unexpected(SmfError{message, in.position()});
            }
            // Only the first character counts: "12" sets 1, so the count is 0..9.
            if (count.front() >= '0' && count.front() <= '9') {
                defs.drumSetCount = count.front() - '0';
            } else {
                warn(msgbuf, "drumset", 0, "number");
            }
        } else if (name == "drumsetno") {
            readDrumSetPrograms(in, defs, msgbuf);
        } else if (name == "drum") {
            readDrums(in, defs, msgbuf);
        }
    }
    return defs;
}

}  // namespace synth::smf
