#include "waveextract/wave_finder.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace waveextract {
namespace {

constexpr std::uint32_t tag(const char (&s)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[3])) << 24;
}
constexpr std::uint32_t kRiff = tag("RIFF");
constexpr std::uint32_t kWave = tag("WAVE");
constexpr std::uint32_t kFmt = tag("fmt ");

std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::int32_t s32(const std::uint8_t* p) { return static_cast<std::int32_t>(u32(p)); }
std::int16_t s16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

enum class Verdict { Rejected, Accepted, PastEnd, Stopped };

// Tests the candidate at data[j] (a "RIFF" tag) and hands a find to the handler.
Verdict judge(const std::uint8_t* data, std::size_t len, std::size_t j, std::uint64_t base, const FindHandler& onFind) {
    if (len - j < kWaveHeaderBytes) return Verdict::PastEnd;
    auto header = TestWaveHeader(std::span<const std::uint8_t, kWaveHeaderBytes>(data + j, kWaveHeaderBytes));
    if (!header) return Verdict::Rejected;
    return onFind(base + j, *header) ? Verdict::Accepted : Verdict::Stopped;
}

struct RegionEnd {
    std::size_t next;  // where the search goes on
    Verdict stop;      // PastEnd or Stopped when the search ends here, else Rejected
};

#ifdef __SSE2__
// Bit k set: the four bytes a, b, c, d start at p + k, for k in 0..15. Reads p[0..18].
inline unsigned tagMask16(const std::uint8_t* p, char a, char b, char c, char d) {
    const __m128i ab = _mm_and_si128(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8(a)),
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), _mm_set1_epi8(b)));
    const __m128i cd = _mm_and_si128(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2)), _mm_set1_epi8(c)),
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3)), _mm_set1_epi8(d)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(ab, cd)));
}

// False when no k in 0..63 has 'R' at p + k and 'W' at p + k + 8: a test most 64-byte
// stretches fail, at a quarter of the cost of the full one below. Reads p[0..71].
inline bool mayHoldRiffWave64(const std::uint8_t* p) {
    auto pair = [p](int at) {
        return _mm_and_si128(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), _mm_set1_epi8('R')),
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 8)), _mm_set1_epi8('W')));
    };
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(pair(0), pair(16)), _mm_or_si128(pair(32), pair(48)))) != 0;
}

// Bit k set: "RIFF" at p + k, for k in 0..63. Reads p[0..66].
inline std::uint64_t riffMask64(const std::uint8_t* p) {
    auto m = [p](int at) { return static_cast<std::uint64_t>(tagMask16(p + at, 'R', 'I', 'F', 'F')) << at; };
    return m(0) | m(16) | m(32) | m(48);
}

// Bit k set: "WAVE" at p + k + 8. Reads p[8..74].
inline std::uint64_t waveMask64(const std::uint8_t* p) {
    auto m = [p](int at) { return static_cast<std::uint64_t>(tagMask16(p + 8 + at, 'W', 'A', 'V', 'E')) << at; };
    return m(0) | m(16) | m(32) | m(48);
}
#endif

// Judges every "RIFF" that starts in [pos, scanEnd) of data[0, len). scanEnd <= len - 3.
// The bytes of a find are not searched again unless `everyHeader` asks for every tag whose
// header passes (the later half of a split search, whose finds are sorted out afterwards).
RegionEnd scanRegion(const std::uint8_t* data, std::size_t len, std::size_t pos, std::size_t scanEnd,
                     std::uint64_t base, const FindHandler& onFind, bool everyHeader = false) {
    std::size_t i = pos;
#ifdef __SSE2__
    // 64 candidate positions at a time; loads reach data[i + 74].
    while (i + 64 <= scanEnd && i + 75 <= len) {
        const std::uint8_t* p = data + i;
        // Only a tag with "WAVE" behind it can be a find: a file dense with other "RIFF"
        // tags then costs no scalar work per tag.
        std::uint64_t mask = mayHoldRiffWave64(p) ? riffMask64(p) & waveMask64(p) : 0;
        std::size_t advance = 64;
        while (mask != 0) {
            const std::size_t j = i + static_cast<std::size_t>(__builtin_ctzll(mask));
            mask &= mask - 1;
            Verdict v = judge(data, len, j, base, onFind);
            if (v == Verdict::PastEnd || v == Verdict::Stopped) return {j, v};
            if (v == Verdict::Accepted && !everyHeader) {
                const std::size_t next = j + kWaveHeaderBytes;
                if (next >= i + 64) {
                    advance = next - i;
                    break;
                }
                mask &= ~((std::uint64_t{1} << (next - i)) - 1u);
            }
        }
        i += advance;
    }
#endif
    while (i < scanEnd) {
        if (u32(data + i) != kRiff) {
            ++i;
            continue;
        }
        Verdict v = judge(data, len, i, base, onFind);
        if (v == Verdict::PastEnd || v == Verdict::Stopped) return {i, v};
        i += v == Verdict::Accepted && !everyHeader ? kWaveHeaderBytes : 1;
    }
    return {i, Verdict::Rejected};
}

// A stretch of the file as read, with room in front for the bytes carried over from the
// stretch before it, so that a tag or header cut by the boundary is judged whole.
struct Block {
    static constexpr std::size_t kFront = kWaveHeaderBytes - 1;
    std::vector<std::uint8_t> buffer;
    std::uint64_t offset = 0;  // of the first byte read into it
    std::size_t bytes = 0;     // read into buffer[kFront, kFront + bytes)
    bool atEnd = false;        // a read answered 0
    bool atLimit = false;      // the reader's limit was reached
    int errnum = 0;            // a read failed right after those bytes
};

// Reads of `readBytes` each into one block until it is full, a read comes back short, the
// file ends, the reader's limit is reached or a read fails. Blocks hold several reads so that
// handing one over costs little. Reads name their offset, so two readers can share the file.
class BlockReader {
public:
    static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
    BlockReader(int fd, std::size_t readBytes, std::uint64_t from = 0, std::uint64_t limit = kNoLimit)
        : fd_(fd), readBytes_(readBytes),
          capacity_(readBytes * std::max<std::size_t>(1, kTargetBlockBytes / readBytes)), offset_(from),
          limit_(limit) {}
    std::size_t capacity() const { return capacity_; }

    void fill(Block& b) {
        b.buffer.resize(Block::kFront + capacity_);
        b.offset = offset_;
        b.bytes = 0;
        b.atEnd = false;
        b.atLimit = false;
        b.errnum = 0;
        while (b.bytes + readBytes_ <= capacity_) {
            if (offset_ >= limit_) {
                b.atLimit = true;
                break;
            }
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(readBytes_, limit_ - offset_));
            ssize_t n;
            do {
                n = ::pread(fd_, b.buffer.data() + Block::kFront + b.bytes, want, static_cast<off_t>(offset_));
            } while (n < 0 && errno == EINTR);
            if (n < 0) {
                b.errnum = errno;
                break;
            }
            if (n == 0) {
                b.atEnd = true;
                break;
            }
            b.bytes += static_cast<std::size_t>(n);
            offset_ += static_cast<std::uint64_t>(n);
            if (static_cast<std::size_t>(n) < want) break;
        }
    }
    static bool last(const Block& b) { return b.atEnd || b.atLimit || b.errnum != 0; }

private:
    static constexpr std::size_t kTargetBlockBytes = std::size_t{256} << 10;
    int fd_;
    std::size_t readBytes_;
    std::size_t capacity_;
    std::uint64_t offset_;
    std::uint64_t limit_;
};

// Judges the blocks in file order; between them at most kWaveHeaderBytes - 1 bytes are
// carried over. Only the last block (end of file) lets a candidate run past the data. A reader
// with a limit stops kWaveHeaderBytes - 1 bytes past `candidateEnd`, the first offset whose tag
// is left to the next part of the file.
class BlockScanner {
public:
    explicit BlockScanner(const FindHandler& onFind, std::uint64_t candidateEnd = BlockReader::kNoLimit,
                          bool everyHeader = false)
        : onFind_(onFind), candidateEnd_(candidateEnd), everyHeader_(everyHeader) {}
    // nullopt: go on with the next block; otherwise the outcome of the whole search.
    std::optional<std::expected<bool, ScanFailure>> take(Block& b) {
        std::uint8_t* const data = b.buffer.data() + Block::kFront - carried_;
        std::memcpy(data, carry_, carried_);
        const std::size_t len = carried_ + b.bytes;
        const std::uint64_t base = b.offset - carried_;
        const std::size_t keep = b.atEnd ? 3 : kWaveHeaderBytes - 1;
        std::size_t scanEnd = len > keep ? len - keep : 0;
        if (b.atLimit) scanEnd = static_cast<std::size_t>(std::min<std::uint64_t>(len, candidateEnd_ - base));
        std::size_t pos = 0;
        if (pos < scanEnd) {
            RegionEnd end = scanRegion(data, len, pos, scanEnd, base, onFind_, everyHeader_);
            if (end.stop == Verdict::Stopped) return false;
            if (end.stop == Verdict::PastEnd) return true;  // only at the end of the file
            pos = end.next;
        }
        if (b.errnum != 0)
            return std::unexpected(ScanFailure{ScanFailure::Kind::ReadFailed, b.errnum, b.offset + b.bytes});
        if (b.atEnd || b.atLimit) return true;
        carried_ = len - pos;
        std::memcpy(carry_, data + pos, carried_);
        return std::nullopt;
    }

private:
    const FindHandler& onFind_;
    std::uint64_t candidateEnd_;
    bool everyHeader_;
    std::uint8_t carry_[Block::kFront] = {};
    std::size_t carried_ = 0;
};

// Reading on a thread of its own, a few blocks ahead of the scan, so that copying from the
// page cache and searching overlap. The scan takes blocks in the order they were read.
class ReadAhead {
public:
    explicit ReadAhead(BlockReader& reader) : reader_(reader) {
        thread_ = std::thread([this] { run(); });
    }
    ~ReadAhead() {
        stop_.store(true);
        released_.fetch_add(kBlocks);  // wakes a reader waiting for room
        released_.notify_one();
        thread_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    static constexpr std::size_t kBlocks = 4;

    // The next block in file order; give it back with release() before asking again.
    Block& next() {
        for (std::size_t f = filled_.load(std::memory_order_acquire); f == taken_;
             f = filled_.load(std::memory_order_acquire))
            filled_.wait(f, std::memory_order_acquire);
        return blocks_[taken_ % kBlocks];
    }
    void release() {
        ++taken_;
        released_.store(taken_, std::memory_order_release);
        released_.notify_one();
    }

private:
    void run() {
        for (std::size_t k = 0;; ++k) {
            for (std::size_t r = released_.load(std::memory_order_acquire); k - r >= kBlocks && !stop_.load();
                 r = released_.load(std::memory_order_acquire))
                released_.wait(r, std::memory_order_acquire);
            if (stop_.load()) return;
            Block& b = blocks_[k % kBlocks];  // released by the scan, or never handed out
            reader_.fill(b);
            filled_.store(k + 1, std::memory_order_release);
            filled_.notify_one();
            if (BlockReader::last(b)) return;
        }
    }

    BlockReader& reader_;
    Block blocks_[kBlocks];
    std::atomic<std::size_t> filled_{0};    // blocks read
    std::atomic<std::size_t> released_{0};  // blocks the scan is done with
    std::size_t taken_ = 0;                 // the scan's own count of released_
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The later part of a large file, read and searched on a thread of its own while the caller
// searches the earlier part, so that both copy from the page cache and search at once, each in
// its own cache. It keeps every tag whose header passes, in file order; which of them are finds
// (not inside the bytes of an earlier find) is decided by the caller once it knows where the
// earlier part's last find ends. Kept tags wait in a bounded list: a file dense with headers
// makes the thread wait for the caller instead of growing the list.
class LaterPart {
public:
    struct Tag {
        std::uint64_t offset;
        WaveHeader header;
    };

    // The part from `from` on; with an `end`, its tags end there and its reads kWaveHeaderBytes - 1
    // bytes past it.
    LaterPart(int fd, std::size_t readBytes, std::uint64_t from, std::uint64_t end = BlockReader::kNoLimit)
        : reader_(fd, readBytes, from, end == BlockReader::kNoLimit ? end : end + kWaveHeaderBytes - 1),
          candidateEnd_(end), thread_([this] { run(); }) {}
    ~LaterPart() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    LaterPart(const LaterPart&) = delete;
    LaterPart& operator=(const LaterPart&) = delete;

    // Moves the tags kept so far into `out` (waiting for some); false once the part is searched
    // and every tag was taken.
    bool take(std::vector<Tag>& out) {
        out.clear();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !tags_.empty() || done_; });
        if (tags_.empty()) return false;
        out.swap(tags_);
        changed_.notify_all();
        return true;
    }
    // Once take() answered false: the read failure that ended the part, if any, and whether the
    // file ended within the part.
    const std::optional<ScanFailure>& failure() const { return failure_; }
    bool fileEnded() const { return fileEnded_; }

private:
    static constexpr std::size_t kMaxWaiting = std::size_t{1} << 16;

    void run() {
        const FindHandler keep = [this](std::uint64_t offset, const WaveHeader& header) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return tags_.size() < kMaxWaiting || stop_; });
            if (stop_) return false;
            tags_.push_back({offset, header});
            if (tags_.size() == 1) changed_.notify_all();
            return true;
        };
        BlockScanner scanner(keep, candidateEnd_, true);
        Block b;
        std::optional<ScanFailure> failure;
        while (true) {
            reader_.fill(b);
            if (auto outcome = scanner.take(b)) {
                if (!outcome->has_value()) failure = outcome->error();
                fileEnded_ = b.atEnd;
                break;
            }
            std::lock_guard lock(mutex_);
            if (stop_) break;
        }
        std::lock_guard lock(mutex_);
        failure_ = failure;
        done_ = true;
        changed_.notify_all();
    }

    BlockReader reader_;
    std::uint64_t candidateEnd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Tag> tags_;
    bool done_ = false;
    bool stop_ = false;
    bool fileEnded_ = false;  // written by the thread before done_
    std::optional<ScanFailure> failure_;
    std::thread thread_;  // last: starts once the rest is made
};

}  // namespace

std::optional<WaveHeader> TestWaveHeader(std::span<const std::uint8_t, kWaveHeaderBytes> bytes) {
    const std::uint8_t* p = bytes.data();
    if (u32(p) != kRiff) return std::nullopt;
    WaveHeader h;
    h.ChunkSize = s32(p + 4);
    // The copy length ChunkSize + 8 must stay a 32-bit signed number.
    if (h.ChunkSize <= 0 || h.ChunkSize > std::numeric_limits<std::int32_t>::max() - 8) return std::nullopt;
    if (u32(p + 8) != kWave || u32(p + 12) != kFmt) return std::nullopt;
    h.FmtSize = s32(p + 16);
    if (h.FmtSize <= 0) return std::nullopt;
    h.FormatType = s16(p + 20);
    h.Channels = s16(p + 22);
    if (h.FormatType < 0 || h.FormatType > 9 || h.Channels < 0 || h.Channels > 3) return std::nullopt;
    h.SampleRate = s32(p + 24);
    h.AvgBytesPerSec = s32(p + 28);
    h.BlockAlign = s16(p + 32);
    return h;
}

bool FindWavesInBytes(std::span<const std::uint8_t> data, const FindHandler& onFind) {
    if (data.size() < 4) return true;
    return scanRegion(data.data(), data.size(), 0, data.size() - 3, 0, onFind).stop != Verdict::Stopped;
}

namespace {

// Files from this size on are searched in parts at once, each part at least kMinPartBytes.
constexpr std::uint64_t kSplitBytes = std::uint64_t{64} << 20;
constexpr std::uint64_t kMinPartBytes = std::uint64_t{16} << 20;
constexpr unsigned kMaxParts = 4;

// A large file searched in parts at once: the caller's thread searches the first part (its
// finds go to the handler as they come) while LaterParts search the others; then each later
// part's tags that do not lie within the bytes of an earlier find are handed over in order.
// The finds and their order are those of one search from the start. nullopt when the threads
// could not be started.
std::optional<std::expected<bool, ScanFailure>> searchInParts(int fd, std::uint64_t size, std::size_t blockBytes,
                                                              const FindHandler& onFind) {
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 2u, kMaxParts);
    const auto parts = static_cast<unsigned>(std::clamp<std::uint64_t>(size / kMinPartBytes, 2, cores));
    const std::uint64_t partBytes = size / parts;
    std::vector<std::unique_ptr<LaterPart>> later;
    try {
        for (unsigned k = 1; k < parts; ++k)
            later.push_back(std::make_unique<LaterPart>(fd, blockBytes, k * partBytes,
                                                        k + 1 < parts ? (k + 1) * partBytes : BlockReader::kNoLimit));
    } catch (const std::system_error&) {
        return std::nullopt;  // the parts started stop as they are dropped
    }
    std::uint64_t findsEnd = 0;  // the offset after the bytes of the last find
    const FindHandler first = [&](std::uint64_t offset, const WaveHeader& header) {
        if (!onFind(offset, header)) return false;
        findsEnd = offset + kWaveHeaderBytes;
        return true;
    };
    BlockReader reader(fd, blockBytes, 0, partBytes + kWaveHeaderBytes - 1);
    BlockScanner scanner(first, partBytes);
    Block b;
    while (true) {
        reader.fill(b);
        auto outcome = scanner.take(b);
        if (!outcome) continue;
        // A file cut short during the search may end within the first part: nothing lies later.
        if (!*outcome || !**outcome || b.atEnd) return *outcome;
        break;
    }
    std::vector<LaterPart::Tag> tags;
    for (const auto& part : later) {
        while (part->take(tags)) {
            for (const LaterPart::Tag& t : tags) {
                if (t.offset < findsEnd) continue;
                if (!onFind(t.offset, t.header)) return false;
                findsEnd = t.offset + kWaveHeaderBytes;
            }
        }
        if (part->failure()) return std::unexpected(*part->failure());
        if (part->fileEnded()) break;
    }
    return true;
}

}  // namespace

std::expected<bool, ScanFailure> FindWavesInFile(const std::string& path, const FindHandler& onFind,
                                                 std::size_t blockBytes) {
    blockBytes = std::max<std::size_t>(blockBytes, 1);
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::unexpected(ScanFailure{ScanFailure::Kind::CannotOpen, errno, 0});
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::unexpected(ScanFailure{ScanFailure::Kind::CannotOpen, errno, 0});
    if (!S_ISREG(st.st_mode)) return std::unexpected(ScanFailure{ScanFailure::Kind::NotAFile, 0, 0});
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    if (static_cast<std::uint64_t>(st.st_size) >= kSplitBytes) {
        if (auto outcome = searchInParts(fd, static_cast<std::uint64_t>(st.st_size), blockBytes, onFind))
            return *outcome;
    }
    BlockReader reader(fd, blockBytes);
    BlockScanner scanner(onFind);
    // A file of a few blocks gains nothing from a second thread (and a folder of small files
    // would pay for starting one each time). The size is only a hint: a file that grows or
    // shrinks during the search is read to its end either way.
    if (static_cast<std::uint64_t>(st.st_size) > ReadAhead::kBlocks * reader.capacity()) {
        std::optional<ReadAhead> ahead;
        try {
            ahead.emplace(reader);
        } catch (const std::system_error&) {
            // No thread to be had: read in turn with the search below.
        }
        if (ahead) {
            while (true) {
                Block& b = ahead->next();
                auto outcome = scanner.take(b);
                ahead->release();
                if (outcome) return *outcome;
            }
        }
    }
    Block b;
    while (true) {
        reader.fill(b);
        if (auto outcome = scanner.take(b)) return *outcome;
    }
}

}  // namespace waveextract
