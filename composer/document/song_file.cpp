/*
 * Reads, repairs, writes and patches song part files. ParseSongFile checks the magic, header and
 * count, picks the byte layout from the version word, then decodes or converts the settings and
 * lines and passes each through its repair function. WriteSongFile checks the line limit and
 * whether the file may be replaced, builds a version-24 image and hands it to writeFileAtomic. The
 * patch functions reread the whole file, check its magic and size, change one 16-bit code and
 * write everything back. Each failure becomes a SongFileError whose message is the display path, a
 * newline and one of the header's texts.
 */
#include "composer/document/song_file.h"

#include "composer/document/little_endian.h"
#include "composer/document/midi_helpers.h"
#include "platform/files/files.h"
#include "platform/text/cp932.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qor {
namespace {

namespace fs = std::filesystem;
using platform::files::FileError;

// Compared against the first four bytes by ParseSongFile and patchCode, and copied into every
// image EncodeSongFile builds.
constexpr std::uint8_t kMagic[4] = {'Q', 'O', 'R', 0};

// Where each version keeps its settings and lines.
struct Layout {
    std::size_t settingsBytes;
    std::size_t lineBytes;
    std::size_t linesOffset;
};

// The lines start right after the 8-byte header and the settings block, so linesOffset is 8 plus
// settingsBytes. Version 20 with 100 lines, for example, needs 26 + 100 x 28 = 2826 bytes.
Layout layoutOf(std::uint16_t version) {
    switch (version) {
    case 10: return {16, 26, 24};
    case 20: return {18, 28, 26};
    default: return {kSongSettingsBytes, kLineRecordBytes, kSongLinesOffset};
    }
}

// Gives the "<path>\n<text>" form of SongFileError::message; the path goes through pathForDisplay,
// while the detail string uses path.string().
std::string withPath(const fs::path& path, std::string_view text) {
    std::string m = platform::text::pathForDisplay(path.native());
    m += '\n';
    m += text;
    return m;
}

SongFileError makeError(SongFileError::Kind kind, std::size_t offset, std::string message, std::string detail) {
    SongFileError e;
    e.kind = kind;
    e.offset = offset;
    e.message = std::move(message);
    e.detail = std::move(detail);
    return e;
}

SongFileError wrongVersion(const fs::path& path, std::size_t offset, const std::string& why) {
    return makeError(SongFileError::Kind::WrongVersion, offset, withPath(path, kMessageWrongVersion),
                     path.string() + ": " + why);
}

// A file over kMaxSongFileBytes is reported as a wrong version with the limit as its offset.
// NotFound gets the no-file text with kind NotFound; every other read failure gets the same text
// with kind CannotRead.
SongFileError fromReadError(const fs::path& path, const FileError& fe) {
    switch (fe.kind) {
    case FileError::Kind::NotFound:
        return makeError(SongFileError::Kind::NotFound, 0, withPath(path, kMessageNoFile), fe.message);
    case FileError::Kind::TooLarge:
        return makeError(SongFileError::Kind::WrongVersion, kMaxSongFileBytes, withPath(path, kMessageWrongVersion),
                         fe.message);
    default:
        return makeError(SongFileError::Kind::CannotRead, 0, withPath(path, kMessageNoFile), fe.message);
    }
}

// A missing folder or a refused access counts as CannotCreate and anything else as WriteFailed;
// both show the save-failed text.
SongFileError fromWriteError(const fs::path& path, const FileError& fe) {
    const bool create = fe.kind == FileError::Kind::NotFound || fe.kind == FileError::Kind::AccessDenied;
    return makeError(create ? SongFileError::Kind::CannotCreate : SongFileError::Kind::WriteFailed, 0,
                     withPath(path, kMessageSaveFailed), fe.message);
}

// Old settings blocks: the first 16 bytes have the version-24 layout; version 20 adds the bank
// variation at 16. Pitch bend 0 and volume 127; bytes 17 and 21 stay 0.
SongSettings expandSettings(const std::uint8_t* p, std::uint16_t version) {
    // The zeroed array keeps every byte the old block lacks at 0 before DecodeSettings runs; pitch
    // bend and volume are then overwritten regardless of what those zero bytes decode to.
    std::array<std::uint8_t, kSongSettingsBytes> full{};
    std::memcpy(full.data(), p, 16);
    if (version == 20) full[16] = p[16];
    SongSettings s = DecodeSettings(full);
    s.pitchBend = 0;
    s.volume = 127;
    return s;
}

// Old line records: bytes 0..13 as version 24 (version 20 also 14..15, the fifth note word);
// then program .. chorus, gate time and, for version 20, the bank variation. The old pitch bend
// is dropped, volume is 127 and there are no curves.
LineRecord convertLine(const std::uint8_t* p, std::uint16_t version, bool programZero) {
    // Value-initialised, so the curve blocks stay empty and fields the old layouts lack start at
    // 0.
    LineRecord l{};
    l.tempo = get16(p + 0);
    l.kindDots = p[2];
    l.tupletTie = p[3];
    l.notes.count = get16(p + 4);
    for (int i = 0; i < 4; ++i) l.notes.bits[i] = get16(p + 6 + 2 * i);
    const std::uint8_t* c;  // program .. chorus
    // In version 10 the seven controller bytes sit at 14..20 and gate time at 24. Version 20 puts
    // the fifth note word at 14, which moves them to 16..22, gate time to 26 and adds the bank
    // variation at 27.
    if (version == 10) {
        c = p + 14;
        l.gateTime = p[24];
    } else {
        l.notes.bits[4] = get16(p + 14);
        c = p + 16;
        l.gateTime = p[26];
        l.bankVariation = p[27];
    }
    l.program = c[0];
    l.velocity = c[1];
    l.pan = c[2];
    l.modulation = c[3];
    l.hold = c[4];
    l.reverb = c[5];
    l.chorus = c[6];
    if (programZero) l.program = 0;
    l.pitchBend = 0;
    l.volume = 127;
    return l;
}

// Clamps v into lo..hi and returns 1 when it had to change it, so callers can total the repairs.
// limit7 on 200, for example, stores 127 and returns 1.
template <typename T>
int limit(T& v, T lo, T hi) {
    if (v < lo) { v = lo; return 1; }
    if (v > hi) { v = hi; return 1; }
    return 0;
}

int limit7(std::uint8_t& v) { return limit<std::uint8_t>(v, 0, 127); }

// Builds the bit pattern from p[7] down to p[0], so p[0] becomes the least significant byte.
double getDouble(const std::uint8_t* p) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    return std::bit_cast<double>(bits);
}

// A curve block: type at +0, update interval (ms) at +1, coefficients at the given offsets.
int repairCurve(std::uint8_t* block, std::size_t rateAt, std::size_t phaseAt) {
    if (block[0] == 0) return 0;  // no curve: the rest of the block is never read
    // A curve type above 4, or a NaN or infinite coefficient, disables the whole curve and counts
    // as one repair; the interval is then never clamped.
    if (block[0] > 4 || !std::isfinite(getDouble(block + rateAt)) || !std::isfinite(getDouble(block + phaseAt))) {
        block[0] = 0;
        return 1;
    }
    // Only an active curve with valid coefficients gets its update interval clamped, for example 5
    // ms to 10.
    return limit<std::uint8_t>(block[1], 10, 50);
}

std::expected<void, SongFileError> checkWritable(const fs::path& path) {
    // stat failing is taken to mean the file does not exist yet, so saving may go on. The 0222
    // test refuses a file with no write bits even where access() would allow it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};  // a new file
    // A file without any write permission counts as read-only even for root.
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) {
        return std::unexpected(makeError(SongFileError::Kind::CannotCreate, 0, withPath(path, kMessageSaveFailed),
                                         path.string() + ": read-only or not a regular file"));
    }
    return {};
}

std::expected<void, SongFileError> patchCode(const fs::path& path, std::size_t offset, std::uint16_t code,
                                             std::uint16_t maxCode) {
    // The code is checked before the file is touched, so an out-of-range code never reads or
    // writes anything.
    if (code > maxCode) {
        return std::unexpected(makeError(SongFileError::Kind::BadCode, 0, withPath(path, kMessageSaveFailed),
                                         "code " + std::to_string(code) + " out of range"));
    }
    auto data = platform::files::readWholeFile(path, kMaxSongFileBytes);
    if (!data) return std::unexpected(fromReadError(path, data.error()));
    if (data->size() < 4 || std::memcmp(data->data(), kMagic, 4) != 0) {
        return std::unexpected(makeError(SongFileError::Kind::NotSongFile, 0, withPath(path, kMessageNotSongFile),
                                         path.string() + ": wrong magic"));
    }
    // The first 16 settings bytes have the same layout in every version.
    if (data->size() < kSongSettingsOffset + 16) {
        // The offsets patched (10 and 12) fall inside these first 16 settings bytes, so a file
        // that is at least 24 bytes long is enough for any version.
        return std::unexpected(wrongVersion(path, data->size(), "file ends before the settings"));
    }
    // Writability is checked only after the content proved to be a song file, so a non-song file
    // reports its magic rather than a write problem.
    if (auto w = checkWritable(path); !w) return std::unexpected(w.error());
    // Only these two bytes differ from the image read, so the rest of a version-10 or version-20
    // file keeps its old layout.
    put16(data->data() + offset, code);
    if (auto r = platform::files::writeFileAtomic(path, *data); !r) {
        return std::unexpected(fromWriteError(path, r.error()));
    }
    return {};
}

}  // namespace

int RepairSongSettings(SongSettings& s) {
    int n = 0;
    // A tempo of 0 becomes 120; any other value is clamped, so 5 becomes 10 and 300 becomes 250,
    // each counting one repair.
    if (s.tempo == 0) {
        s.tempo = 120;
        ++n;
    } else {
        n += limit<std::uint16_t>(s.tempo, 10, 250);
    }
    if (s.timeSignature > kMaxTimeSignature) { s.timeSignature = 5; ++n; }
    if (s.keySignature > kMaxKeySignature) { s.keySignature = 0; ++n; }
    if (s.kind > kMelodySong) { s.kind = kMelodySong; ++n; }
    // Each call adds 1 for a byte that was above 127.
    n += limit7(s.program) + limit7(s.velocity) + limit7(s.pan) + limit7(s.modulation) + limit7(s.hold) +
         limit7(s.reverb) + limit7(s.chorus) + limit7(s.bankVariation) + limit7(s.volume);
    n += limit<std::uint8_t>(s.gateTime, 0, 100);
    n += limit<std::int16_t>(s.pitchBend, -8192, 8191);
    return n;
}

int RepairLine(LineRecord& l, std::uint16_t tempoForZero) {
    int n = 0;
    // A line tempo of 0 takes the song tempo, or 120 if that is also 0; otherwise only the upper
    // bound matters, since 1 is the lowest nonzero value.
    if (l.tempo == 0) {
        l.tempo = tempoForZero == 0 ? 120 : tempoForZero;
        ++n;
    } else {
        n += limit<std::uint16_t>(l.tempo, 1, 250);
    }
    const int kind = LineKindOf(l);
    // Rewrites only the kind and dot bits of kindDots, keeping the rest, and drops the tie because
    // a bar line cannot tie.
    if (kind == kBlank || kind > kBarLineEndsRow) {
        // Inside the count a line must be something; a bar line has no length and no notes.
        l.kindDots = static_cast<std::uint8_t>((l.kindDots & ~(kKindMask | kDotsMask)) | kBarLine);
        l.tupletTie &= static_cast<std::uint8_t>(~kTieMask);
        ++n;
    }
    if ((l.kindDots & kDotsMask) == kDotsMask) {
        l.kindDots &= static_cast<std::uint8_t>(~kDotsMask);
        ++n;
    }
    const int tuplet = TupletKind(l);
    // Tuplet kinds 1, 2 and anything above 7 are refused, and so is a position without a kind; all
    // tuplet bits are cleared then.
    if (tuplet == 1 || tuplet == 2 || tuplet > 7 || (tuplet == 0 && TupletPosition(l) != 0)) {
        l.tupletTie &= static_cast<std::uint8_t>(~kTupletBitsMask);
        ++n;
    }
    if (TieState(l) == kTieMask) {
        l.tupletTie &= static_cast<std::uint8_t>(~kTieMask);
        ++n;
    }
    // The stored count is replaced by the number of set note bits, so later code can rely on the
    // two matching.
    const int bits = NoteSetBitCount(l.notes);
    if (l.notes.count != bits) {
        l.notes.count = static_cast<std::uint16_t>(bits);
        ++n;
    }
    n += limit7(l.program) + limit7(l.velocity) + limit7(l.pan) + limit7(l.modulation) + limit7(l.hold) +
         limit7(l.reverb) + limit7(l.chorus) + limit7(l.bankVariation) + limit7(l.volume);
    n += limit<std::uint8_t>(l.gateTime, 0, 100);
    n += limit<std::int16_t>(l.pitchBend, -8192, 8191);
    // Coefficient offsets inside each block: rate and phase.
    n += repairCurve(l.volumeCurve, 40 - kVolumeCurveOffset, 56 - kVolumeCurveOffset);
    n += repairCurve(l.modulationCurve, 72 - kModulationCurveOffset, 88 - kModulationCurveOffset);
    n += repairCurve(l.pitchBendCurve, 104 - kPitchBendCurveOffset, 120 - kPitchBendCurveOffset);
    return n;
}

std::expected<SongFileContents, SongFileError> ParseSongFile(std::span<const std::uint8_t> bytes,
                                                             const fs::path& path) {
    // Wrong magic is checked before length, so a file shorter than four bytes reports NotSongFile
    // rather than a short header.
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        return std::unexpected(makeError(SongFileError::Kind::NotSongFile, 0, withPath(path, kMessageNotSongFile),
                                         path.string() + ": wrong magic"));
    }
    if (bytes.size() < kSongHeaderBytes) return std::unexpected(wrongVersion(path, bytes.size(), "short header"));
    SongFileContents out;
    out.version = get16(bytes.data() + 4);
    const std::uint16_t count = get16(bytes.data() + 6);
    // The offset 6 points at the count word itself.
    if (count > kMaxLines) {
        return std::unexpected(wrongVersion(path, 6, "line count " + std::to_string(count) + " above 3000"));
    }
    const Layout layout = layoutOf(out.version);
    // Computed only after count is known to be at most 3000, so the product stays small.
    const std::size_t need = layout.linesOffset + count * layout.lineBytes;
    if (bytes.size() < need) {
        return std::unexpected(wrongVersion(path, bytes.size(),
                                            "file ends at " + std::to_string(bytes.size()) + ", version " +
                                                std::to_string(out.version) + " with " + std::to_string(count) +
                                                " lines needs " + std::to_string(need)));
    }
    const std::uint8_t* settings = bytes.data() + kSongSettingsOffset;
    // A line size equal to kLineRecordBytes means the version-24 layout, which also covers unknown
    // version words.
    if (layout.lineBytes == kLineRecordBytes) {
        out.settings = DecodeSettings(std::span<const std::uint8_t, kSongSettingsBytes>(settings, kSongSettingsBytes));
    } else {
        out.settings = expandSettings(settings, out.version);
    }
    // Settings are repaired before the lines so that the tempo passed to RepairLine is already in
    // 10..250.
    out.repairs += RepairSongSettings(out.settings);
    // An allocation failure becomes an OutOfMemory error rather than an exception leaving the
    // function.
    try {
        out.lines.resize(count);
    } catch (const std::bad_alloc&) {
        return std::unexpected(makeError(SongFileError::Kind::OutOfMemory, 0, std::string(kMessageOutOfMemory),
                                         "no memory for the lines"));
    }
    const bool programZero = out.settings.kind == kRhythmSong;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = bytes.data() + layout.linesOffset + i * layout.lineBytes;
        if (layout.lineBytes == kLineRecordBytes) {
            out.lines[i] = DecodeLine(std::span<const std::uint8_t, kLineRecordBytes>(p, kLineRecordBytes));
        } else {
            // Version-10 rhythm songs get program 0 on every line; version-20 lines keep theirs.
            out.lines[i] = convertLine(p, out.version, out.version == 10 && programZero);
        }
        // Repairs on every line add to the same total as the settings repairs.
        out.repairs += RepairLine(out.lines[i], out.settings.tempo);
    }
    return out;
}

std::expected<SongFileContents, SongFileError> ReadSongFile(const fs::path& path) {
    auto data = platform::files::readWholeFile(path, kMaxSongFileBytes);
    if (!data) return std::unexpected(fromReadError(path, data.error()));
    return ParseSongFile(*data, path);
}

std::vector<std::uint8_t> EncodeSongFile(const SongSettings& settings, std::span<const LineRecord> lines) {
    // 30 + 128 bytes per line; 3000 lines give 384,030 bytes.
    std::vector<std::uint8_t> out(kSongLinesOffset + lines.size() * kLineRecordBytes);
    std::memcpy(out.data(), kMagic, 4);
    put16(out.data() + 4, kSongFileVersion);
    // The cast keeps only the low 16 bits, which is why WriteSongFile refuses more than 3000 lines
    // before encoding.
    put16(out.data() + 6, static_cast<std::uint16_t>(lines.size()));
    EncodeSettings(settings, std::span<std::uint8_t, kSongSettingsBytes>(out.data() + kSongSettingsOffset,
                                                                         kSongSettingsBytes));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EncodeLine(lines[i], std::span<std::uint8_t, kLineRecordBytes>(
                                 out.data() + kSongLinesOffset + i * kLineRecordBytes, kLineRecordBytes));
    }
    return out;
}

std::expected<void, SongFileError> WriteSongFile(const fs::path& path, const SongSettings& settings,
                                                 std::span<const LineRecord> lines) {
    if (lines.size() > static_cast<std::size_t>(kMaxLines)) {
        return std::unexpected(makeError(SongFileError::Kind::WriteFailed, 0, withPath(path, kMessageSaveFailed),
                                         "more than 3000 lines"));
    }
    // A read-only target is refused before the image is built, so nothing is allocated for a save
    // that cannot happen.
    if (auto w = checkWritable(path); !w) return std::unexpected(w.error());
    std::vector<std::uint8_t> image;
    try {
        image = EncodeSongFile(settings, lines);
    } catch (const std::bad_alloc&) {
        return std::unexpected(makeError(SongFileError::Kind::OutOfMemory, 0, std::string(kMessageOutOfMemory),
                                         "no memory for the file image"));
    }
    // The new image replaces the file only through writeFileAtomic; its errors become CannotCreate
    // or WriteFailed.
    if (auto r = platform::files::writeFileAtomic(path, image); !r) {
        return std::unexpected(fromWriteError(path, r.error()));
    }
    return {};
}

std::expected<void, SongFileError> PatchSongKeySignature(const fs::path& path, std::uint16_t code) {
    // The key-signature code is the word at file offset 12, the settings block's bytes 4..5.
    return patchCode(path, kSongSettingsOffset + 4, code, kMaxKeySignature);
}

std::expected<void, SongFileError> PatchSongTimeSignature(const fs::path& path, std::uint16_t code) {
    // The time-signature code is the word at file offset 10, the settings block's bytes 2..3.
    return patchCode(path, kSongSettingsOffset + 2, code, kMaxTimeSignature);
}

}  // namespace qor
