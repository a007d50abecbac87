#include "waveextract/wave_util.h"

#include "waveextract/replacing_file.h"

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

std::string withDetail(std::string_view text, int errnum) {
    std::string out(text);
    if (errnum != 0) out += std::string(" (") + std::strerror(errnum) + ")";
    return out;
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
    if (number < 1 || number > count()) return nullptr;
    return &entries_[static_cast<std::size_t>(number - 1)];
}

bool FoundTable::append(FoundEntry entry) {
    if (full()) return false;
    entries_.push_back(std::move(entry));
    return true;
}

void FoundTable::clear() {
    entries_.clear();
    droppedNoted_ = false;
}

bool FoundTable::noteDroppedFinds() {
    if (droppedNoted_) return false;
    droppedNoted_ = true;
    return true;
}

std::string ScanError::text() const {
    switch (failure.kind) {
    case ScanFailure::Kind::CannotOpen:
        if (failure.errnum == ENOENT || failure.errnum == ENOTDIR) return withDetail("ファイルが見つかりません。", 0);
        return withDetail("パス/ファイル アクセス エラーです。", failure.errnum);
    case ScanFailure::Kind::NotAFile: return "ファイルではありません。";
    case ScanFailure::Kind::ReadFailed: return withDetail("デバイス I/O エラーです。", failure.errnum);
    }
    return {};
}

ScanOutcome ScanWaveData(FoundTable& table, const std::string& fileName, std::size_t blockBytes) {
    ScanOutcome outcome;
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
        e.FileSize = h.ChunkSize + 8;
        e.Address = static_cast<std::int64_t>(offset) + 1;
        e.FormatType = h.FormatType;
        e.Channels = h.Channels;
        e.SampleRate = h.SampleRate;
        e.AvgBytesPerSec = h.AvgBytesPerSec;
        e.BlockAlign = h.BlockAlign;
        if (table.append(std::move(e))) return true;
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
    return error.text() + "\n" + std::string(fileName);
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

std::expected<void, ExtractError> ExtractWave(const FoundTable& table, int number, const std::string& target) {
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
    if (::stat(target.c_str(), &targetStat) == 0 && S_ISDIR(targetStat.st_mode))
        return std::unexpected(ExtractError{Kind::TargetUnavailable, EISDIR});
    auto out = ReplacingFile::create(target);
    if (!out) return std::unexpected(ExtractError{Kind::TargetUnavailable, out.error().errnum});

    std::vector<std::uint8_t> piece(std::min<std::size_t>(kExtractPieceBytes, static_cast<std::size_t>(e->FileSize)));
    const off_t start = static_cast<off_t>(e->Address - 1);
    std::size_t done = 0;
    const std::size_t total = static_cast<std::size_t>(e->FileSize);
    bool sourceEnded = false;
    while (done < total) {
        const std::size_t want = std::min(piece.size(), total - done);
        std::size_t got = 0;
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
        if (auto w = out->write(piece.data(), want); !w) return std::unexpected(ExtractError{Kind::WriteFailed, w.error().errnum});
        done += want;
    }
    if (auto c = out->commit(); !c) return std::unexpected(ExtractError{Kind::WriteFailed, c.error().errnum});
    return {};
}

std::string ExtractErrorMessage(const ExtractError& error, std::string_view source, std::string_view target) {
    return error.text() + "\n" + std::string(source) + " -> " + std::string(target);
}

}  // namespace waveextract
