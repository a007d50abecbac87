/*
 * Turns the WAVE search's finds into entries of a FoundTable, gives the texts for scan and extract
 * failures, and copies one entry's bytes from its source file into a target file. ScanWaveData
 * appends an entry per find until the table is full, then ends the search and notes the dropped
 * finds once per clearing of the table. PaddingBytes tells how many bytes of an entry lie past the
 * end of its file, so that the caller can put PaddingQuestion and pick a Padding before calling
 * ExtractWave. ExtractWave either pads the missing tail with zeros or copies only the held bytes;
 * in the latter case ChunkCut follows the copied chunks so that the RIFF size and the size of the
 * chunk cut by the end can be rewritten.
 */
#include "waveextract/wave_util.h"

#include "waveextract/replacing_file.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace waveextract {
namespace {

// Bytes per piece of an extraction.
constexpr std::size_t kExtractPieceBytes = std::size_t{1} << 20;

// An errnum of 0 adds nothing, so callers pass 0 to get the bare message.
std::string withDetail(std::string_view text, int errnum) {
    std::string out(text);
    if (errnum != 0) out += std::string(" (") + std::strerror(errnum) + ")";
    return out;
}

// Least significant byte first, as RIFF sizes are stored: 0x12345678 becomes 78 56 34 12.
void putLe32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Follows the chunks of a find through its bytes as they are copied (in order, from the
// start) and finds the chunk that the copy's end cuts: its size field and the size it gets.
class ChunkCut {
public:
    // end_ is the copy's length; the first chunk whose body reaches past it is the one cut.
    explicit ChunkCut(std::uint64_t copyBytes) : end_(copyBytes) {}

    // Takes the copy's bytes [at, at + count) and must be fed every piece in order from offset 0.
    // A chunk header split between pieces is gathered across calls in header_ and have_. The loop
    // stops without a find once the next header would not wholly fit in the copy. Example: end_
    // 100, a chunk at 12 of size 16 leads to 36; a chunk at 36 of size 200 has its body at 44, and
    // 244 > 100, so newSize_ is 56.
    void feed(const std::uint8_t* bytes, std::uint64_t at, std::size_t count) {
        while (!found_ && next_ + 8 <= end_) {
            for (; have_ < 8; ++have_) {
                const std::uint64_t want = next_ + have_;
                if (want >= at + count) return;  // the rest of the header comes with the next piece
                header_[have_] = bytes[want - at];
            }
            const std::uint64_t size = std::uint64_t{header_[4]} | std::uint64_t{header_[5]} << 8 |
                                       std::uint64_t{header_[6]} << 16 | std::uint64_t{header_[7]} << 24;
            const std::uint64_t body = next_ + 8;
            if (body + size > end_) {
                found_ = true;
                newSize_ = static_cast<std::uint32_t>(end_ - body);
                return;
            }
            // An odd size skips one pad byte: size 15 with body at 20 gives the next header at 36.
            next_ = body + size + (size & 1);  // chunks are padded to even sizes
            have_ = 0;
        }
    }
    bool found() const { return found_; }
    // Once found, next_ still holds the cut chunk's header, whose size field follows its 4-byte
    // tag.
    std::uint64_t sizeField() const { return next_ + 4; }
    std::uint32_t newSize() const { return newSize_; }

private:
    std::uint64_t end_;
    std::uint64_t next_ = 12;  // the first chunk header, after "RIFF", the size and "WAVE"
    std::uint8_t header_[8] = {};
    std::size_t have_ = 0;
    bool found_ = false;
    std::uint32_t newSize_ = 0;
};

// The bytes of the find that its file holds (at most FileSize), or nullopt when the file
// cannot be examined.
std::optional<std::int64_t> heldBytes(const FoundEntry& e, int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // Address is 1-based. Example: a file of 1000 bytes and Address 901 give start 900 and 100
    // held bytes, so a FileSize of 300 yields 100; an Address past the end yields 0.
    const std::int64_t start = e.Address - 1;
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(st.st_size) - start, 0, e.FileSize);
}

}  // namespace

std::string_view ChannelName(std::int16_t channels) {
    switch (channels) {
    case 1: return "MONO";
    case 2: return "STEREO";
    default: return "ETC";
    }
}

const FoundEntry* FoundTable::entry(int number) const {
    // Numbers are 1-based; 0, negatives and numbers past count() give nullptr.
    if (number < 1 || number > count()) return nullptr;
    return &entries_[static_cast<std::size_t>(number - 1)];
}

bool FoundTable::append(FoundEntry entry) {
    // A false answer is what makes ScanWaveData end the search.
    if (full()) return false;
    entries_.push_back(std::move(entry));
    return true;
}

void FoundTable::clear() {
    entries_.clear();
    droppedNoted_ = false;
}

bool FoundTable::noteDroppedFinds() {
    // True only the first time after clear(), so the user is told of dropped finds once.
    if (droppedNoted_) return false;
    droppedNoted_ = true;
    return true;
}

std::string ScanError::text() const {
    switch (failure.kind) {
    case ScanFailure::Kind::CannotOpen:
        // A missing file or path component gets the plain message, without the system's error
        // text.
        if (failure.errnum == ENOENT || failure.errnum == ENOTDIR) return withDetail("ファイルが見つかりません。", 0);
        return withDetail("パス/ファイル アクセス エラーです。", failure.errnum);
    case ScanFailure::Kind::NotAFile: return "ファイルではありません。";
    case ScanFailure::Kind::ReadFailed: return withDetail("デバイス I/O エラーです。", failure.errnum);
    }
    return {};
}

ScanOutcome ScanWaveData(FoundTable& table, const std::string& fileName, std::size_t blockBytes) {
    ScanOutcome outcome;
    // A full table whose dropped finds were already reported makes searching another file
    // pointless.
    if (table.full() && table.droppedFindsNoted()) {
        // Nothing more fits and the user has been told.
        outcome.entryCount = table.count();
        return outcome;
    }
    auto keep = [&](std::uint64_t offset, const WaveHeader& h) {
        FoundEntry e;
        e.ChunkSize = h.ChunkSize;
        e.FmtSize = h.FmtSize;
        e.FileName = fileName;
        // TestWaveHeader keeps ChunkSize at most INT32_MAX - 8, so this sum does not overflow.
        e.FileSize = h.ChunkSize + 8;
        // Offsets are 0-based in the search and 1-based in the table.
        e.Address = static_cast<std::int64_t>(offset) + 1;
        e.FormatType = h.FormatType;
        e.Channels = h.Channels;
        e.SampleRate = h.SampleRate;
        e.AvgBytesPerSec = h.AvgBytesPerSec;
        e.BlockAlign = h.BlockAlign;
        if (table.append(std::move(e))) return true;
        // Answering false ends the search; FindWavesInFile then answers false, and the table's
        // count is reported below.
        outcome.findsDropped = table.noteDroppedFinds();
        return false;
    };
    auto result = FindWavesInFile(fileName, keep, blockBytes);
    if (!result) {
        outcome.error = ScanError{result.error()};
        outcome.entryCount = 0;
        return outcome;
    }
    outcome.entryCount = table.count();
    return outcome;
}

std::string ScanErrorMessage(const ScanError& error, std::string_view fileName) {
    return error.text() + "\n" + platform::text::pathForDisplay(fileName);
}

std::string ExtractError::text() const {
    switch (kind) {
    case Kind::NoSuchEntry: return "指定された項目はありません。";
    case Kind::SourceUnavailable:
        if (errnum == ENOENT || errnum == ENOTDIR) return "ファイルが見つかりません。";
        return withDetail("パス/ファイル アクセス エラーです。", errnum);
    case Kind::SameFile: return "抽出元のファイルには保存できません。";
    case Kind::TargetUnavailable: return withDetail("パス/ファイル アクセス エラーです。", errnum);
    case Kind::ReadFailed: return withDetail("デバイス I/O エラーです。", errnum);
    case Kind::WriteFailed: return withDetail("ディスクへの書き込みに失敗しました。", errnum);
    }
    return {};
}

std::int64_t PaddingBytes(const FoundTable& table, int number) {
    const FoundEntry* e = table.entry(number);
    if (e == nullptr || e->FileSize <= 0 || e->Address < 1) return 0;
    const int fd = ::open(e->FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return 0;
    const auto held = heldBytes(*e, fd);
    ::close(fd);
    // The zeros a full copy would need: FileSize 300 with 100 held bytes gives 200. Any entry or
    // file that cannot be examined gives 0.
    return held ? e->FileSize - *held : 0;
}

std::string PaddingQuestion(std::string_view source, std::int64_t zeros) {
    return "このﾘｿｰｽはﾌｧｲﾙの終わりを越えています。\n" + platform::text::pathForDisplay(source) + "\n足りない " + std::to_string(zeros) +
           " ﾊﾞｲﾄを 0 で埋めて保存しますか?\n(いいえ: ﾌｧｲﾙにある分だけを保存します)";
}

std::expected<void, ExtractError> ExtractWave(const FoundTable& table, int number, const std::string& target,
                                              Padding padding) {
    using Kind = ExtractError::Kind;
    const FoundEntry* e = table.entry(number);
    if (e == nullptr || e->FileSize <= 0 || e->Address < 1) return std::unexpected(ExtractError{Kind::NoSuchEntry, 0});
    int fd = ::open(e->FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::unexpected(ExtractError{Kind::SourceUnavailable, errno});
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::unexpected(ExtractError{Kind::SourceUnavailable, errno});
    if (!S_ISREG(st.st_mode)) return std::unexpected(ExtractError{Kind::SourceUnavailable, 0});
    // Writing onto the source would replace the file the table's finds point into.
    if (isSameFile(fd, target)) return std::unexpected(ExtractError{Kind::SameFile, 0});

    struct stat targetStat {};
    // A directory target is refused with EISDIR before any output file is made.
    if (::stat(target.c_str(), &targetStat) == 0 && S_ISDIR(targetStat.st_mode))
        return std::unexpected(ExtractError{Kind::TargetUnavailable, EISDIR});
    auto out = ReplacingFile::create(target);
    if (!out) return std::unexpected(ExtractError{Kind::TargetUnavailable, out.error().errnum});

    // At most 1 MiB per piece, less for a small find.
    std::vector<std::uint8_t> piece(std::min<std::size_t>(kExtractPieceBytes, static_cast<std::size_t>(e->FileSize)));
    const off_t start = static_cast<off_t>(e->Address - 1);
    std::size_t done = 0;
    std::size_t total = static_cast<std::size_t>(e->FileSize);
    // If the source cannot be examined, value_or keeps the full declared size.
    if (padding == Padding::SourceOnly) total = static_cast<std::size_t>(heldBytes(*e, fd).value_or(e->FileSize));
    // Only a SourceOnly copy of a find that runs past the file's end is cut and needs its sizes
    // rewritten.
    const bool cut = total < static_cast<std::size_t>(e->FileSize);
    ChunkCut chunks(total);
    bool sourceEnded = false;
    while (done < total) {
        const std::size_t want = std::min(piece.size(), total - done);
        std::size_t got = 0;
        // Short reads are continued; a read of 0 marks the source as ended, so later pieces are
        // not read at all and come out as zeros.
        while (!sourceEnded && got < want) {
            ssize_t n = ::pread(fd, piece.data() + got, want - got, start + static_cast<off_t>(done + got));
            if (n < 0) {
                if (errno == EINTR) continue;
                return std::unexpected(ExtractError{Kind::ReadFailed, errno});
            }
            if (n == 0) sourceEnded = true;
            got += static_cast<std::size_t>(n);
        }
        // The declared size may run past the end of the file: the rest is zeros.
        std::fill(piece.begin() + static_cast<std::ptrdiff_t>(got), piece.begin() + static_cast<std::ptrdiff_t>(want), 0);
        if (cut) chunks.feed(piece.data(), done, want);
        if (auto w = out->write(piece.data(), want); !w) return std::unexpected(ExtractError{Kind::WriteFailed, w.error().errnum});
        done += want;
    }
    // The RIFF size field occupies bytes 4..7, so a copy shorter than 8 bytes gets no rewrite. A
    // copy of 108 bytes gets a RIFF size of 100.
    if (cut && total >= 8) {
        // The copy's header says what the copy holds.
        std::uint8_t size[4];
        putLe32(size, static_cast<std::uint32_t>(total - 8));
        if (auto w = out->writeAt(4, size, 4); !w) return std::unexpected(ExtractError{Kind::WriteFailed, w.error().errnum});
        if (chunks.found()) {
            putLe32(size, chunks.newSize());
            if (auto w = out->writeAt(chunks.sizeField(), size, 4); !w)
                return std::unexpected(ExtractError{Kind::WriteFailed, w.error().errnum});
        }
    }
    // Each failure above returns before this commit.
    if (auto c = out->commit(); !c) return std::unexpected(ExtractError{Kind::WriteFailed, c.error().errnum});
    return {};
}

std::string ExtractErrorMessage(const ExtractError& error, std::string_view source, std::string_view target) {
    return error.text() + "\n" + platform::text::pathForDisplay(source) + " -> " + platform::text::pathForDisplay(target);
}

}  // namespace waveextract
