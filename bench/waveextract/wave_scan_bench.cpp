// Scan speed of the WAVE finder, and the test data it is measured on.
//
//   waveextract_bench make-typical FILE MIB [WAVE]  program bytes with a WAVE every MiB
//   waveextract_bench make-riff FILE MIB            nothing but "RIFF" tags
//   waveextract_bench make-headers FILE MIB         nothing but valid 34-byte WAVE headers
//   waveextract_bench scan [--block BYTES] [--finder] PATH...
//   waveextract_bench verify FILE...                the finder's finds against a plain search
//
// scan walks folders (regular files only), scans every file into one table as the batch
// search does and prints one line: bytes, files, finds, seconds, GB/s. --finder counts finds
// without the table (so past its 32767 entries). verify prints, per file, the finds and a
// hash of their offsets and headers, and fails unless a byte-by-byte search of the file mapped
// into memory finds exactly the same, in the same order.

#include "waveextract/wave_util.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace waveextract;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: waveextract_bench make-typical FILE MIB [WAVE] | make-riff FILE MIB | "
                 "make-headers FILE MIB | scan [--block BYTES] [--finder] PATH... | verify FILE...\n");
    return 2;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A stand-in WAVE when none is given: 44-byte header and 4 KiB of 8-bit samples.
std::string smallWave() {
    std::string w = "RIFF";
    auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) w += static_cast<char>(v >> (8 * i)); };
    auto put16 = [&](std::uint16_t v) { w += static_cast<char>(v & 0xFF); w += static_cast<char>(v >> 8); };
    put32(36 + 4096);
    w += "WAVEfmt ";
    put32(16);
    put16(1); put16(1); put32(8000); put32(8000); put16(1); put16(8);
    w += "data";
    put32(4096);
    for (int i = 0; i < 4096; ++i) w += static_cast<char>(128 + 100 * ((i / 9) % 2 ? 1 : -1));
    return w;
}

// Real program and library bytes, cycled, with `wave` placed at an odd offset in every MiB.
int makeTypical(const char* file, std::size_t mib, const char* wavePath) {
    const std::string wave = wavePath ? slurp(wavePath) : smallWave();
    std::string filler;
    for (const auto& entry : fs::directory_iterator("/usr/lib/x86_64-linux-gnu")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".so" ) continue;
        const std::string b = slurp(entry.path());
        if (b.find("RIFF") != std::string::npos) continue;  // finds come only from the WAVEs we place
        filler += b;
        if (filler.size() > (std::size_t{64} << 20)) break;
    }
    if (filler.size() < (std::size_t{1} << 20)) filler.assign(std::size_t{1} << 20, '\x90');
    std::ofstream out(file, std::ios::binary);
    std::size_t from = 0;
    const std::size_t mibBytes = std::size_t{1} << 20;
    for (std::size_t m = 0; m < mib; ++m) {
        const std::size_t at = 4099 + (m * 7919) % 500000;
        std::string chunk;
        while (chunk.size() < mibBytes) {
            std::size_t take = std::min(mibBytes - chunk.size(), filler.size() - from);
            chunk.append(filler, from, take);
            from = (from + take) % filler.size();
        }
        chunk.replace(at, std::min(wave.size(), mibBytes - at), wave.substr(0, mibBytes - at));
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    return out.good() ? 0 : 1;
}

int makeRepeated(const char* file, std::size_t mib, const std::string& unit) {
    std::string chunk;
    while (chunk.size() < (std::size_t{1} << 20) + unit.size()) chunk += unit;
    std::ofstream out(file, std::ios::binary);
    std::size_t left = mib << 20;
    std::size_t phase = 0;  // keep the units back to back across chunks
    while (left > 0) {
        std::size_t n = std::min(left, std::size_t{1} << 20);
        std::string piece = chunk.substr(phase, n);
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        phase = (phase + n) % unit.size();
        left -= n;
    }
    return out.good() ? 0 : 1;
}

std::string validHeader() { return smallWave().substr(0, kWaveHeaderBytes); }

int scan(int argc, char** argv) {
    std::size_t block = kDefaultScanBlockBytes;
    bool finderOnly = false;
    std::vector<fs::path> files;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--block") == 0 && i + 1 < argc) {
            block = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--finder") == 0) {
            finderOnly = true;
        } else if (fs::is_directory(argv[i])) {
            std::error_code ec;
            for (fs::recursive_directory_iterator it(argv[i], fs::directory_options::skip_permission_denied, ec), end;
                 !ec && it != end; it.increment(ec)) {
                if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path());
            }
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (files.empty()) return usage();
    std::uint64_t bytes = 0, finds = 0;
    int failures = 0;
    FoundTable table;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& f : files) {
        std::error_code ec;
        bytes += fs::file_size(f, ec);
        if (finderOnly) {
            auto r = FindWavesInFile(f.string(), [&](std::uint64_t, const WaveHeader&) { ++finds; return true; }, block);
            if (!r) ++failures;
        } else {
            ScanOutcome out = ScanWaveData(table, f.string(), block);
            if (out.error) ++failures;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!finderOnly) finds = static_cast<std::uint64_t>(table.count());
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("bytes %llu files %zu finds %llu failures %d seconds %.3f GB/s %.2f maxrss_MiB %.1f\n",
                static_cast<unsigned long long>(bytes), files.size(), static_cast<unsigned long long>(finds), failures,
                seconds, seconds > 0 ? static_cast<double>(bytes) / seconds / 1e9 : 0.0,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

struct Found {
    std::uint64_t offset;
    WaveHeader header;
    bool operator==(const Found&) const = default;
};

// Every "RIFF" in turn; past a find the search goes on behind its 34 bytes, and a tag too near
// the end to hold them ends it.
std::vector<Found> plainSearch(const std::uint8_t* p, std::size_t size) {
    std::vector<Found> out;
    for (std::size_t i = 0; i + 4 <= size;) {
        if (std::memcmp(p + i, "RIFF", 4) != 0) {
            ++i;
            continue;
        }
        if (size - i < kWaveHeaderBytes) break;
        if (auto h = TestWaveHeader(std::span<const std::uint8_t, kWaveHeaderBytes>(p + i, kWaveHeaderBytes))) {
            out.push_back({i, *h});
            i += kWaveHeaderBytes;
        } else {
            ++i;
        }
    }
    return out;
}

std::uint64_t digest(const std::vector<Found>& finds) {
    std::uint64_t h = 0xcbf29ce484222325u;
    auto mix = [&](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001b3u;
    };
    for (const Found& f : finds) {
        mix(f.offset);
        mix(static_cast<std::uint32_t>(f.header.ChunkSize));
        mix(static_cast<std::uint32_t>(f.header.FmtSize));
        mix(static_cast<std::uint16_t>(f.header.FormatType));
        mix(static_cast<std::uint16_t>(f.header.Channels));
        mix(static_cast<std::uint32_t>(f.header.SampleRate));
        mix(static_cast<std::uint32_t>(f.header.AvgBytesPerSec));
        mix(static_cast<std::uint16_t>(f.header.BlockAlign));
    }
    return h;
}

int verify(int argc, char** argv) {
    int bad = 0;
    for (int a = 0; a < argc; ++a) {
        std::vector<Found> finds;
        auto r = FindWavesInFile(argv[a], [&](std::uint64_t o, const WaveHeader& h) {
            finds.push_back({o, h});
            return true;
        });
        const int fd = ::open(argv[a], O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (!r || fd < 0 || ::fstat(fd, &st) != 0) {
            std::printf("%s: cannot be searched\n", argv[a]);
            ++bad;
            if (fd >= 0) ::close(fd);
            continue;
        }
        const auto size = static_cast<std::size_t>(st.st_size);
        void* map = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
        ::close(fd);
        std::vector<Found> plain;
        if (map != MAP_FAILED && map != nullptr) {
            plain = plainSearch(static_cast<const std::uint8_t*>(map), size);
            ::munmap(map, size);
        }
        const bool same = plain == finds;
        std::printf("%s: finds %zu digest %016llx plain search %s\n", argv[a], finds.size(),
                    static_cast<unsigned long long>(digest(finds)), same ? "agrees" : "DIFFERS");
        if (!same) ++bad;
    }
    return bad ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "scan") return scan(argc - 2, argv + 2);
    if (command == "verify") return verify(argc - 2, argv + 2);
    if (argc < 4) return usage();
    const std::size_t mib = std::strtoull(argv[3], nullptr, 10);
    if (command == "make-typical") return makeTypical(argv[2], mib, argc > 4 ? argv[4] : nullptr);
    if (command == "make-riff") return makeRepeated(argv[2], mib, "RIFF");
    if (command == "make-headers") return makeRepeated(argv[2], mib, validHeader());
    return usage();
}
