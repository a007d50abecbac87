/*
 * Turns MML text into the player's song image and logs progress and errors to the message buffer.
 * Compiler::run drives the stages in a fixed order: header, V lines, title, the 64 parts,
 * synchronisation of waits, then voices taken from the definition file. All of them write into the
 * one SongOutput held in CompilerData, and header fields are patched once their offsets are known.
 * Any stage can stop compilation by throwing MmlError, which run turns into a logged error and an
 * empty result. compile_mml wraps this for files: it finds the .MML and .CFG files ignoring case,
 * reads the definition file only when the compiler asks for it, and writes the result as .FM.
 */
#include "synth/mml/mml_compiler.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "synth/mml/compiler_state.h"
#include "synth/mml/part_compiler.h"
#include "synth/mml/part_sync.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace synth::mml {

namespace {

// These are header fields at fixed offsets. The magic, quarter-note byte, tempo word and
// voice-table word written by header() fill bytes 0..8, so the voice count lands right after them.
constexpr std::size_t kFlagsByte = 9;       // voice count
constexpr std::size_t kTitleOffset = 11;    // u16
constexpr std::size_t kNoteTableOffset = 13;  // u16, the writer's own field
constexpr std::size_t kVoiceTable = 144;
// Voice entries begin right after the slot table: 144 + 2 * 128 slots = 400.
constexpr std::size_t kVoiceEntries = 400;
constexpr int kMaxVoiceEntries = 128;       // slots of the voice table
// This is one below the slot count, because the definition file's voices share the same 128 slots.
constexpr int kMaxVoiceLines = 127;
constexpr std::size_t kMaxTitle = 254;      // a length byte of 255 would mean "no title"
constexpr std::size_t kMaxEcho = 16384;     // the message buffer shows far less
// A 16 MiB cap applies to both the MML and the definition file; a larger file is reported with the
// out-of-memory message.
constexpr std::size_t kMaxSourceBytes = std::size_t{16} << 20;

class Compiler {
public:
    Compiler(MessageBuffer& log, const VoiceDefinitionSource& voiceDefinitions)
        : log_(log), voiceDefinitions_(voiceDefinitions) {}

    // Later stages patch header fields and rely on the offsets and voice marks that earlier stages
    // left, so the order of calls below matters.
    std::optional<Bytes> run(std::span<const std::uint8_t> mml) {
        // Any MmlError, including tick overflow during synchronisation, ends the whole compilation
        // with the error logged and no song returned.
        try {
            mmlReader_.emplace(mml);
            data_.reader = &*mmlReader_;
            log_.append("Set $ Part .... ");
            log_.appendf("%d Macro is defined.\n", mmlReader_->defineMacros());
            header();
            voiceLines();
            title();
            parts();
            // Synchronisation runs only when some part has a w; otherwise there is nothing to
            // pair.
            if (!data_.waits.empty()) synchronisation();
            for (int v = 0; v < 256; ++v) {
                // A mark of exactly kVoiceDefined means a V line defined the voice but no part
                // used it; both bits set would mean it was both defined and used.
                if (data_.voiceMarks[static_cast<std::size_t>(v)] == kVoiceDefined)
                    log_.appendf("Warning ... voice %3d is not used.\n", v);
            }
            // From here data_.reader is null until the definition file is opened, so a failure to
            // open it is logged without a line echo.
            mmlReader_.reset();
            data_.reader = nullptr;
            // A mark of exactly kVoiceUsed means a part used a voice that no V line defined; only
            // then is the definition file read at all.
            if (std::ranges::find(data_.voiceMarks, kVoiceUsed) != data_.voiceMarks.end()) definitionFileVoices();
            // The count covers V-line and definition-file entries alike, at most 128.
            data_.out.patch8(kFlagsByte, static_cast<std::uint8_t>(voiceCount_));
            data_.out.skip();
            // The 256-byte note table goes last; voices without a backslash note keep the 0xFF set
            // by CompilerData's constructor.
            data_.out.patch16(kNoteTableOffset, static_cast<std::uint16_t>(data_.out.position()));
            data_.out.putBytes(data_.noteTable);
            const auto song = data_.out.song();
            log_.appendf("Compile Completed. Object data is %d bytes.\n", static_cast<int>(song.size()));
            return Bytes(song.begin(), song.end());
        } catch (const MmlError& error) {
            logError(error.code);
            return std::nullopt;
        }
    }

private:
    [[noreturn]] static void fail(int code) { throw MmlError{code}; }

    MmlReader& reader() { return *data_.reader; }

    void logError(int code) {
        ErrorContext context;
        context.midLogLine = midLine_;
        if (data_.reader) {
            const MmlReader& r = *data_.reader;
            const EchoKind kind = errorText(code).echo;
            // The error's echo kind picks which of the reader's saved marks to echo: 3 for a
            // number, 2 for a command, 1 otherwise.
            const int index = kind == EchoKind::Number ? 3 : kind == EchoKind::Command ? 2 : 1;
            const MmlReader::Mark mark = r.errorMark(index);
            context.lineNumber = r.lineNumber();
            context.bank = r.bank();
            context.section = r.section();
            // The echoed line and its column are both capped at kMaxEcho; a mark lying before its
            // line start gives column 0.
            context.echoLine = r.lineText(mark).substr(0, kMaxEcho);
            context.echoColumn = std::min(mark.position >= mark.lineStart ? mark.position - mark.lineStart : 0, kMaxEcho);
            context.tildes = r.digitCount();
        }
        log_.append(formatError(code, context));
    }

    // Step 5: "KVXM", the default length and tempo from the T line, the voice-table offset.
    void header() {
        SongOutput& out = data_.out;
        static constexpr std::uint8_t kMagic[] = {'K', 'V', 'X', 'M'};
        out.putBytes(kMagic);
        // Without a T line the song gets tempo 120 and the default timebase 192.
        int tempo = 120;
        if (reader().beginSection('T', '0')) {
            tempo = *reader().readNumber(6, 255);
            // A timebase below 4 makes a quarter note 0 ticks long.
            data_.timebase = *reader().readNumber(4, 255);
        }
        const int quarter = data_.timebase / 4;
        out.put8(static_cast<std::uint8_t>(quarter));
        // Worked example: tempo 120 and timebase 192 give quarter 48, and 165600 / 5760 = 28 with
        // the fraction dropped. Within the ranges read above, the smallest divisor is 6 * 1, which
        // gives 27600, so the result fits 16 bits.
        out.put16(static_cast<std::uint16_t>(165600 / (tempo * quarter)));
        out.put16(static_cast<std::uint16_t>(kVoiceTable));
    }

    // Steps 6 and 7: count the V lines, then write their voice entries.
    void voiceLines() {
        log_.append("Set V part .... ");
        MmlReader& r = reader();
        r.beginSection('V', '0');
        int lines = 0;
        // The first pass only validates and counts. Each V line must be a voice number, a comma
        // and more text, and at most 127 lines are allowed, so a bad section fails before any
        // entry is written.
        while (r.readNumber(0, 255, MmlReader::Operand::Optional)) {
            if (r.nextChar() != ',') fail(kSyntaxError);
            if (r.peekChar() == MmlReader::kEndMark) fail(kSyntaxError);
            if (++lines > kMaxVoiceLines) fail(kTooManyVoiceNames);
            r.findPartLine();
        }
        log_.appendf("%d Voice setting.\n", lines);

        // The second pass rereads the same lines from the top and writes their entries from offset
        // 400, after the slot table.
        data_.out.skipTo(kVoiceEntries);
        r.beginSection('V', '0');
        for (int i = 0; i < lines; ++i) {
            const int voice = *r.readNumber(0, 255);
            voiceEntry(voice);
            // A voice named on two V lines gets two slots; the later line's backslash note, when
            // given, replaces the earlier one in noteTable.
            data_.voiceMarks[static_cast<std::size_t>(voice)] |= kVoiceDefined;
            r.findPartLine();
        }
    }

    // A voice-table slot and its entry: the voice number, the name and a zero byte; then the
    // optional backslash and note number. The reader stands before the separators in front of
    // the name. The name ends at a backslash too ("piano\48" names "piano").
    void voiceEntry(int voice) {
        if (voiceCount_ >= kMaxVoiceEntries) fail(kTooManyVoiceNames);
        SongOutput& out = data_.out;
        MmlReader& r = reader();
        // Slot n, at 144 + 2n, receives the entry's offset; for example, the third entry patches
        // offset 148.
        out.patch16(kVoiceTable + 2 * static_cast<std::size_t>(voiceCount_), static_cast<std::uint16_t>(out.position()));
        ++voiceCount_;
        out.put8(static_cast<std::uint8_t>(voice));
        // A true result from skipSeparators() before the name is a syntax error; after the name, a
        // false result requires a backslash followed by a note number from 0 to 95.
        if (r.skipSeparators()) fail(kSyntaxError);
        // Name bytes are 0x21..0x7F; a blank, a control byte, a byte above 0x7F, a comma, a colon
        // or a backslash ends the name.
        for (std::uint8_t c = r.current(); c >= 0x21 && c <= 0x7F && c != ',' && c != ':' && c != '\\';
             c = r.current()) {
            out.put8(c);
            r.advance();
        }
        out.put8(0);
        if (!r.skipSeparators()) {
            if (r.current() != '\\') fail(kSyntaxError);
            r.advance();
            data_.noteTable[static_cast<std::size_t>(voice)] = static_cast<std::uint8_t>(*r.readNumber(0, 95));
        }
    }

    // Step 8: the title's length byte and text.
    void title() {
        MmlReader& r = reader();
        SongOutput& out = data_.out;
        if (r.beginSection('!', '0')) {
            log_.append("Set ! part .... ");
            // The title offset is set only when a '!' line exists; the byte reserved by skip()
            // becomes the title's length byte.
            out.patch16(kTitleOffset, static_cast<std::uint16_t>(out.position()));
            const std::size_t lengthByte = out.skip();
            // A line that holds only blanks (ended by CR, or by LF in a text with bare LF line
            // ends) has no title text.
            while (r.current() <= 0x20 && r.current() != '\r' && r.current() != '\n' &&
                   r.current() != MmlReader::kEndMark)
                r.advance();
            // If the blank run stopped at a byte of 0x20 or below, no text is written and the
            // length byte is never patched.
            if (r.current() <= 0x20) {
                log_.append("Skipped.\n");
            } else {
                // One leading quote is dropped; the text then runs to the first byte below 0x20,
                // any further quotes included.
                if (r.current() == '"') r.advance();
                const std::size_t start = r.position();
                while (r.current() >= 0x20) r.advance();
                const auto all = r.text().subspan(start, r.position() - start);
                const std::string_view text(reinterpret_cast<const char*>(all.data()), all.size());
                // The title is cut to 254 bytes on a CP932 boundary, so the length byte never
                // reaches 255. For example, a 300-byte title keeps 254 bytes, or 253 if byte 254
                // would split a double-byte character.
                const std::size_t kept = platform::text::prefixLength(text, kMaxTitle);
                out.putBytes(all.first(kept));
                out.patch8(lengthByte, static_cast<std::uint8_t>(kept));
                log_.append("Defined.\n");
                out.put8(0xFF);
            }
        }
        out.skip();
    }

    // Steps 9 and 10: every part, in the order 0A..0P, 1A..3P.
    void parts() {
        SongOutput& out = data_.out;
        for (int part = 0; part < kParts; ++part) {
            // Each part's channel-table slot first points at where its data starts, and is reset
            // to 0xFFFF if the part turns out silent.
            const std::size_t slot = SongOutput::kChannelTable + 2 * static_cast<std::size_t>(part);
            const std::size_t start = out.position();
            out.patch16(slot, static_cast<std::uint16_t>(start));
            // Each part rereads the text through beginSection() with its own letter and bank,
            // after clearGlobalSkip().
            reader().clearGlobalSkip();
            reader().beginSection(letterOf(part), bankOf(part));
            PartCompiler compiler(data_, part);
            compiler.run();
            if (compiler.loopDepth() > 0) fail(kOpenWithoutClose);
            // A part counts as silent when it wrote no bytes, or when it lasts 0 ticks and
            // PartCompiler reports no content.
            if (out.position() == start || (compiler.ticks() == 0 && !compiler.hasContent())) {
                out.patch16(slot, 0xFFFF);
                // Nothing of the part plays, so its waits have nothing to delay; kept, their
                // rests would land at the start of the next part.
                std::erase_if(data_.waits, [part](const WaitEntry& w) { return w.part == part; });
                continue;
            }
            if (compiler.repeatTicks() != -1 && compiler.ticks() == compiler.repeatTicks())
                out.patch8(compiler.repeatPosition(), 0xE5);  // nothing after the L: end, do not repeat
            out.skip();
            PartSummary& summary = data_.parts[static_cast<std::size_t>(part)];
            summary = {true, compiler.waits(), compiler.ticks(), compiler.repeatTicks(), compiler.repeatPoints()};
            log_.appendf("Fin. %c%c Part - ", bankOf(part), letterOf(part));
            // A part with a w has no known length until synchronisation, so its steps are printed
            // in the Wait lines instead.
            if (summary.waits) {
                log_.append("Step unknown,w is found.");
            } else {
                logSteps(summary);
            }
            endColumn();
        }
        // Closes a half-filled summary line so the next message starts on a line of its own.
        if (midLine_) log_.append("\n");
        midLine_ = false;
        out.skip();
    }

    void logSteps(const PartSummary& summary) {
        // The second figure is the length of the repeated stretch: 768 ticks in all with the last
        // L at 384 prints 768 and 384; without an L it prints 0.
        const std::int64_t afterRepeat = summary.repeatTicks == -1 ? 0 : summary.ticks - summary.repeatTicks;
        log_.appendf("Step %7lld ", static_cast<long long>(summary.ticks));
        log_.appendf("(%7lld)  ", static_cast<long long>(afterRepeat));
    }

    // Part summaries go two to a line.
    void endColumn() {
        // Separators alternate: the first summary of a pair ends with two spaces, the second with
        // a newline, and midLine_ records which comes next.
        log_.append(midLine_ ? "\n" : "  ");
        midLine_ = !midLine_;
    }

    // Step 11.
    void synchronisation() {
        log_.append("Analyze sync-command ... \n");
        // The Wait summaries below are read after synchronise() has run on data_.
        synchronise(data_);
        for (int part = 0; part < kParts; ++part) {
            const PartSummary& summary = data_.parts[static_cast<std::size_t>(part)];
            if (!summary.used || !summary.waits) continue;
            log_.appendf("Wait %c%c Part - ", bankOf(part), letterOf(part));
            logSteps(summary);
            endColumn();
        }
        if (midLine_) log_.append("\n");
        midLine_ = false;
    }

    // Step 13: voices used by parts but defined by no V line, from the "*pcmfile" section.
    void definitionFileVoices() {
        SongOutput& out = data_.out;
        out.skip();
        log_.append("Analyze config-file ... \n");
        // An empty source counts as a missing file; any other failure, including TooLarge, is
        // reported as out of memory.
        std::expected<Bytes, SourceFailure> text = std::unexpected(SourceFailure::NotFound);
        if (voiceDefinitions_) text = voiceDefinitions_();
        if (!text) fail(text.error() == SourceFailure::NotFound ? kFileNotFound : kOutOfMemory);
        definitionReader_.emplace(*text);
        // From here voiceEntry() and error echoes read the definition text through data_.reader.
        data_.reader = &*definitionReader_;
        MmlReader& r = *definitionReader_;
        r.pointAt(r.here(), 0, 'V', '0');
        // Without a '*pcmfile' section, no definition-file voices are added and none are warned
        // about.
        if (!r.findPcmfileSection()) return;
        for (int v = 0; v < 256; ++v) {
            // Only voices used by a part and named on no V line are looked up.
            if (data_.voiceMarks[static_cast<std::size_t>(v)] != kVoiceUsed) continue;
            if (!r.findCfgVoice(v)) {
                log_.appendf("Warning ... voice %3d is not defined.\n", v);
                continue;
            }
            voiceEntry(v);
        }
        out.skip();
    }

    MessageBuffer& log_;
    const VoiceDefinitionSource& voiceDefinitions_;
    CompilerData data_;
    std::optional<MmlReader> mmlReader_;
    std::optional<MmlReader> definitionReader_;
    int voiceCount_ = 0;
    bool midLine_ = false;  // a part summary line is open
};

std::expected<Bytes, SourceFailure> readSource(const std::filesystem::path& path) {
    // Any read failure other than TooLarge is reported as NotFound.
    auto bytes = platform::files::readWholeFile(path, kMaxSourceBytes);
    if (bytes) return std::move(*bytes);
    using Kind = platform::files::FileError::Kind;
    return std::unexpected(bytes.error().kind == Kind::TooLarge ? SourceFailure::TooLarge : SourceFailure::NotFound);
}

// `path` itself when it exists, else a file of its folder whose name matches ignoring case.
std::filesystem::path findIgnoringCase(const std::string& path) {
    const std::filesystem::path p(path);
    std::error_code error;
    // The error_code overload keeps a failing check from throwing; such a failure counts as the
    // file being absent.
    if (std::filesystem::exists(p, error)) return p;
    const std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
    if (auto found = platform::files::findCaseInsensitive(folder, p.filename().string())) {
        // A bare name is searched for in '.' and returned bare, so the path stays as relative as
        // it was given.
        return p.has_parent_path() ? *found : std::filesystem::path(found->filename());
    }
    // With no match the path comes back unchanged: a missing source then fails to read, and a new
    // song file is written under this name.
    return p;
}

}  // namespace

std::optional<Bytes> compileMml(std::span<const std::uint8_t> mml, const VoiceDefinitionSource& voiceDefinitions,
                                MessageBuffer& log) {
    Compiler compiler(log, voiceDefinitions);
    return compiler.run(mml);
}

std::string replace_extension(std::string_view path, std::string_view extension) {
    // Only a '.' of the last path component starts an extension.
    const std::size_t slash = path.find_last_of('/');
    // For example, 'songs.v2/tune' gains an extension and becomes 'songs.v2/tune.FM', while
    // 'tune.mml' becomes 'tune.FM'; only '/' separates components.
    const std::size_t dot = path.find_last_of('.');
    std::string result(path.substr(0, dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)
                                             ? dot
                                             : path.size()));
    result += extension;
    return result;
}

std::filesystem::path songPathFor(std::string_view mmlPath) {
    // Because the lookup ignores case, an existing 'TUNE.fm' is the file overwritten rather than a
    // second file created beside it.
    return findIgnoringCase(replace_extension(mmlPath, ".FM"));
}

// Returns 0 when the song was written, and 1 after logging why it was not.
int compile_mml(std::string_view mmlPath, std::string_view voiceDefinitionPath, MessageBuffer& msgbuf) {
    msgbuf.appendf("KVX Music Macro Language Compiler .. %s\n\n", pathInMessages(mmlPath).c_str());
    // The extension is replaced with .MML whatever was given, then the file is matched ignoring
    // case.
    const auto text = readSource(findIgnoringCase(replace_extension(mmlPath, ".MML")));
    if (!text) {
        msgbuf.append(formatError(text.error() == SourceFailure::NotFound ? kFileNotFound : kOutOfMemory, {}));
        return 1;
    }
    const std::string definitions = replace_extension(voiceDefinitionPath, ".CFG");
    // The definition file is read only if the compiler calls this. It captures definitions by
    // reference, which stays alive until compileMml returns.
    const VoiceDefinitionSource source = [&definitions] { return readSource(findIgnoringCase(definitions)); };
    const auto song = compileMml(*text, source, msgbuf);
    if (!song) return 1;
    // A failed write is reported with the file-not-found message.
    if (!platform::files::writeFileAtomic(songPathFor(mmlPath), *song)) {
        msgbuf.append(formatError(kFileNotFound, {}));
        return 1;
    }
    return 0;
}

}  // namespace synth::mml
