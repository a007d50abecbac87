#include "waveextract/wave_finder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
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
RegionEnd scanRegion(const std::uint8_t* data, std::size_t len, std::size_t pos, std::size_t scanEnd,
                     std::uint64_t base, const FindHandler& onFind) {
    std::size_t i = pos;
#ifdef __SSE2__
    // 64 candidate positions at a time; loads reach data[i + 74].
    while (i + 64 <= scanEnd && i + 75 <= len) {
        const std::uint8_t* p = data + i;
        std::uint64_t mask = riffMask64(p);
        // Only a tag with "WAVE" behind it can be a find: a file dense with other "RIFF"
        // tags then costs no scalar work per tag.
        if (mask != 0) mask &= waveMask64(p);
        std::size_t advance = 64;
        while (mask != 0) {
            const std::size_t j = i + static_cast<std::size_t>(__builtin_ctzll(mask));
            mask &= mask - 1;
            Verdict v = judge(data, len, j, base, onFind);
            if (v == Verdict::PastEnd || v == Verdict::Stopped) return {j, v};
            if (v == Verdict::Accepted) {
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
        i += v == Verdict::Accepted ? kWaveHeaderBytes : 1;
    }
    return {i, Verdict::Rejected};
}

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

    // buffer[0, len) holds the file from `base` on; the search goes on at buffer[pos].
    // Between reads at most kWaveHeaderBytes - 1 bytes are carried over, so a tag or header
    // cut by a block boundary is judged whole.
    std::vector<std::uint8_t> buffer(blockBytes + kWaveHeaderBytes);
    std::uint64_t base = 0;
    std::size_t len = 0, pos = 0;
    while (true) {
        if (pos > 0) {
            std::memmove(buffer.data(), buffer.data() + pos, len - pos);
            base += pos;
            len -= pos;
            pos = 0;
        }
        ssize_t n;
        do {
            n = ::read(fd, buffer.data() + len, blockBytes);
        } while (n < 0 && errno == EINTR);
        if (n < 0) return std::unexpected(ScanFailure{ScanFailure::Kind::ReadFailed, errno, base + len});
        const bool atEnd = n == 0;
        len += static_cast<std::size_t>(n);
        // Before the end only candidates with all 34 bytes in the buffer are judged.
        const std::size_t keep = atEnd ? 3 : kWaveHeaderBytes - 1;
        const std::size_t scanEnd = len > keep ? len - keep : 0;
        if (pos < scanEnd) {
            RegionEnd end = scanRegion(buffer.data(), len, pos, scanEnd, base, onFind);
            if (end.stop == Verdict::Stopped) return false;
            if (end.stop == Verdict::PastEnd) return true;  // only at the end of the file
            pos = end.next;
        }
        if (atEnd) return true;
    }
}

}  // namespace waveextract
