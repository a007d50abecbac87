#include "waveextract/wave_finder.h"
#include "waveextract/wave_util.h"

#include "platform/testing/temp_dir.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace waveextract;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

using Bytes = std::string;

void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(Bytes& b, std::uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
}

struct HeaderFields {
    std::uint32_t chunkSize = 36;
    const char* form = "WAVE";
    const char* fmt = "fmt ";
    std::uint32_t fmtSize = 16;
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint32_t avg = 8000;
    std::uint16_t align = 1;
};

// The 34 bytes the finder tests.
Bytes header(const HeaderFields& s) {
    Bytes b = "RIFF";
    put32(b, s.chunkSize);
    b += s.form;
    b += s.fmt;
    put32(b, s.fmtSize);
    put16(b, s.formatTag);
    put16(b, s.channels);
    put32(b, s.rate);
    put32(b, s.avg);
    put16(b, s.align);
    return b;
}

// A whole 8-bit PCM WAVE file whose RIFF size is right.
Bytes wave(const Bytes& samples, std::uint16_t channels = 1, std::uint32_t rate = 8000) {
    Bytes b = header({.chunkSize = static_cast<std::uint32_t>(36 + samples.size()), .channels = channels,
                      .rate = rate, .avg = rate * channels, .align = channels});
    put16(b, 8);  // bits per sample
    b += "data";
    put32(b, static_cast<std::uint32_t>(samples.size()));
    return b + samples;
}

// A find whose last ten bytes begin a second valid header: the search goes on behind the
// first find's 34 bytes, so the second is never judged.
Bytes overlappingPair() {
    Bytes b = header({.rate = 0x46464952u /* "RIFF" */, .avg = 100, .align = 0x4157 /* "WA" */});
    b += "VE";
    b += "fmt ";
    put32(b, 16);
    put16(b, 1);
    put16(b, 1);
    put32(b, 8000);
    put32(b, 8000);
    put16(b, 1);
    return b;
}

struct Find {
    std::uint64_t offset;
    WaveHeader header;
    bool operator==(const Find&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Find& f) {
    return os << "{@" << f.offset << " size " << f.header.ChunkSize << " tag " << f.header.FormatType << "}";
}

// The search exactly as first written: read a block of `block` bytes at p, take the first
// "RIFF" in it (or a "RIF", "RI", "R" ending the block), test it with reads of its own, and
// go on after the format block or one byte after the tag. Slow and obvious on purpose.
std::vector<Find> referenceScan(const Bytes& file, std::size_t block) {
    std::vector<Find> finds;
    std::size_t p = 0;
    while (true) {
        const std::size_t n = p < file.size() ? std::min(block, file.size() - p) : 0;
        const Bytes blk = file.substr(std::min(p, file.size()), n);
        std::size_t candidate = std::string::npos;
        if (std::size_t c = blk.find("RIFF"); c != std::string::npos) {
            candidate = p + c;
        } else if (blk.ends_with("RIF")) {
            candidate = p + n - 3;
        } else if (blk.ends_with("RI")) {
            candidate = p + n - 2;
        } else if (blk.ends_with("R")) {
            candidate = p + n - 1;
        }
        if (candidate == std::string::npos) {
            if (n < block) break;
            p += n;
            continue;
        }
        if (candidate + 20 > file.size()) break;  // the header does not lie inside the file
        auto s32 = [&](std::size_t at) {
            std::int32_t v;
            std::memcpy(&v, file.data() + at, 4);
            return v;
        };
        auto s16 = [&](std::size_t at) {
            std::int16_t v;
            std::memcpy(&v, file.data() + at, 2);
            return v;
        };
        const std::int32_t size = s32(candidate + 4);
        bool ok = file.compare(candidate, 4, "RIFF") == 0 && size > 0 && size <= INT32_MAX - 8 &&
                  file.compare(candidate + 8, 4, "WAVE") == 0 && file.compare(candidate + 12, 4, "fmt ") == 0 &&
                  s32(candidate + 16) > 0;
        if (ok) {
            if (candidate + 34 > file.size()) break;  // the format block does not lie inside the file
            const std::int16_t tag = s16(candidate + 20), channels = s16(candidate + 22);
            ok = tag >= 0 && tag <= 9 && channels >= 0 && channels <= 3;
            if (ok) {
                finds.push_back({candidate,
                                 {size, s32(candidate + 16), tag, channels, s32(candidate + 24), s32(candidate + 28),
                                  s16(candidate + 32)}});
            }
        }
        p = ok ? candidate + 34 : candidate + 1;
    }
    return finds;
}

std::vector<Find> scanFile(const std::string& path, std::size_t block) {
    std::vector<Find> finds;
    auto r = FindWavesInFile(path, [&](std::uint64_t o, const WaveHeader& h) {
        finds.push_back({o, h});
        return true;
    }, block);
    EXPECT_TRUE(r.has_value());
    return finds;
}

std::vector<Find> scanBytes(const Bytes& data) {
    std::vector<Find> finds;
    FindWavesInBytes(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                     [&](std::uint64_t o, const WaveHeader& h) {
                         finds.push_back({o, h});
                         return true;
                     });
    return finds;
}

// Random bytes rich in the pieces the finder looks at.
Bytes hostileBytes(std::mt19937& rng, std::size_t approxSize) {
    Bytes b;
    std::uniform_int_distribution<int> pick(0, 16), byte(0, 255);
    while (b.size() < approxSize) {
        switch (pick(rng)) {
        case 0: b += "RIFF"; break;
        case 1: b += "R"; break;
        case 2: b += "RI"; break;
        case 3: b += "RIF"; break;
        case 4: b += header({.chunkSize = static_cast<std::uint32_t>(byte(rng) * 300)}); break;
        case 5: b += header({.chunkSize = 0x7FFFFFF0u + static_cast<std::uint32_t>(byte(rng) % 16)}); break;
        case 6: b += header({.formatTag = static_cast<std::uint16_t>(byte(rng) % 12),
                             .channels = static_cast<std::uint16_t>(byte(rng) % 6)});
            break;
        case 7: b += header({.fmtSize = static_cast<std::uint32_t>(byte(rng) - 128)}); break;
        case 8: b += header({}).substr(0, static_cast<std::size_t>(byte(rng) % 34)); break;  // cut short
        case 9: b += header({.form = "AVI "}); break;
        case 10: b += wave(header({}) + Bytes(static_cast<std::size_t>(byte(rng)), 'x')); break;
        case 11: b += overlappingPair(); break;
        case 12:  // "RIFF" and "WAVE" in place, the rest random
            b += "RIFF";
            for (int i = 0; i < 4; ++i) b += static_cast<char>(byte(rng));
            b += "WAVE";
            for (int i = byte(rng) % 30; i >= 0; --i) b += static_cast<char>(byte(rng) % 4 == 0 ? 'f' : byte(rng));
            break;
        default:
            for (int i = byte(rng) % 40; i >= 0; --i) b += static_cast<char>(byte(rng));
        }
    }
    return b;
}

}  // namespace

TEST(WaveHeaderTest, AcceptsAndRejectsByEachField) {
    struct Case {
        const char* what;
        HeaderFields fields;
        bool accepted;
    };
    const Case cases[] = {
        {"plain PCM", {}, true},
        {"format tags 0 and 9", {.formatTag = 9}, true},
        {"format tag 85 (MPEG layer 3)", {.formatTag = 85}, false},
        {"extensible format tag", {.formatTag = 0xFFFE}, false},
        {"three channels", {.channels = 3}, true},
        {"four channels", {.channels = 4}, false},
        {"size 0", {.chunkSize = 0}, false},
        {"negative size", {.chunkSize = 0x80000000u}, false},
        {"largest size whose copy length fits", {.chunkSize = 0x7FFFFFF7u}, true},
        {"copy length past 32 bits", {.chunkSize = 0x7FFFFFF8u}, false},
        {"AVI form", {.form = "AVI "}, false},
        {"lower-case wave", {.form = "wave"}, false},
        {"LIST before fmt", {.fmt = "LIST"}, false},
        {"format size 0", {.fmtSize = 0}, false},
        {"negative format size", {.fmtSize = 0xFFFFFFF0u}, false},
        {"format size 1", {.fmtSize = 1}, true},
    };
    for (const auto& c : cases) {
        Bytes b = header(c.fields);
        auto h = TestWaveHeader(std::span<const std::uint8_t, kWaveHeaderBytes>(
            reinterpret_cast<const std::uint8_t*>(b.data()), kWaveHeaderBytes));
        EXPECT_EQ(h.has_value(), c.accepted) << c.what;
    }
}

TEST(WaveFinderTest, AgreesWithTheBlockByBlockSearchOnHostileData) {
    TempDir dir;
    std::mt19937 rng(20240611);
    const std::size_t blocks[] = {1, 3, 4, 33, 34, 35, 100, 10240, kDefaultScanBlockBytes};
    std::size_t totalFinds = 0;
    for (int round = 0; round < 60; ++round) {
        const Bytes data = hostileBytes(rng, 1000 + static_cast<std::size_t>(round) * 700);
        const std::string path = dir.write("hostile.bin", data);
        const auto expected = referenceScan(data, 10240);
        totalFinds += expected.size();
        // The reference itself does not depend on its block size either.
        ASSERT_EQ(referenceScan(data, 37), expected) << "round " << round;
        ASSERT_EQ(scanBytes(data), expected) << "round " << round;
        for (std::size_t block : blocks) ASSERT_EQ(scanFile(path, block), expected) << "round " << round << " block " << block;
    }
    EXPECT_GT(totalFinds, 1000u);
}

TEST(WaveFinderTest, TheBytesOfAFindAreNotSearchedAgain) {
    const Bytes pair = overlappingPair();
    // On its own the second header is a find.
    EXPECT_EQ(scanBytes(pair.substr(24)).size(), 1u);
    for (std::size_t lead : {0u, 5u, 13u}) {  // different places in a 16-byte compare
        const Bytes data = Bytes(lead, '.') + pair + Bytes(40, '.');
        const auto finds = scanBytes(data);
        ASSERT_EQ(finds.size(), 1u) << lead;
        EXPECT_EQ(finds[0].offset, lead);
        EXPECT_EQ(finds, referenceScan(data, 10240));
    }
}

TEST(WaveFinderTest, EveryCutOfATruncatedHeaderIsSafe) {
    TempDir dir;
    const Bytes full = Bytes(7, 'z') + header({});
    for (std::size_t cut = 0; cut <= full.size(); ++cut) {
        const Bytes data = full.substr(0, cut);
        const std::string path = dir.write("cut.bin", data);
        const auto expected = referenceScan(data, 10240);
        EXPECT_EQ(expected.size(), cut == full.size() ? 1u : 0u);
        EXPECT_EQ(scanFile(path, 10240), expected) << cut;
        EXPECT_EQ(scanFile(path, 5), expected) << cut;
        EXPECT_EQ(scanBytes(data), expected) << cut;
    }
}

TEST(WaveFinderTest, TagsCutByABlockBoundaryAreFound) {
    TempDir dir;
    const Bytes w = wave(Bytes(100, '\x80'));
    for (std::size_t back = 0; back <= 4; ++back) {
        const std::size_t at = 10240 - back;
        const Bytes data = Bytes(at, '\0') + w + Bytes(50, '\0');
        const std::string path = dir.write("boundary.bin", data);
        const auto finds = scanFile(path, 10240);
        ASSERT_EQ(finds.size(), 1u) << back;
        EXPECT_EQ(finds[0].offset, at);
        EXPECT_EQ(finds, referenceScan(data, 10240));
    }
}

// Files of a few MiB are read on a second thread, ahead of the search.
TEST(WaveFinderTest, LargeFilesReadAheadGiveTheSameFindsInTheSameOrder) {
    TempDir dir;
    std::mt19937 rng(20261214);
    const Bytes data = hostileBytes(rng, std::size_t{3} << 20);
    const std::string path = dir.write("large.bin", data);
    const auto expected = referenceScan(data, 10240);
    ASSERT_GT(expected.size(), 10000u);
    for (std::size_t block : {std::size_t{4093}, std::size_t{10240}, kDefaultScanBlockBytes, data.size() + 1})
        EXPECT_EQ(scanFile(path, block), expected) << "block " << block;

    // A handler that ends the search midway sees exactly the first finds.
    std::vector<Find> some;
    auto stopped = FindWavesInFile(path, [&](std::uint64_t o, const WaveHeader& h) {
        some.push_back({o, h});
        return some.size() < expected.size() / 2;
    });
    ASSERT_TRUE(stopped.has_value());
    EXPECT_FALSE(*stopped);
    EXPECT_EQ(some, std::vector<Find>(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(some.size())));
    EXPECT_EQ(some.size(), expected.size() / 2);
}

// Files from 64 MiB on are searched in two to four parts at once: tags across a boundary
// between parts, and tags within the bytes of a find made in the part before, come out as one
// search from the start finds them.
TEST(WaveFinderTest, FilesSearchedInPartsGiveTheSameFindsInTheSameOrder) {
    TempDir dir;
    std::mt19937 rng(20261215);
    Bytes data((std::size_t{64} << 20) + 12345, '.');
    const Bytes pair = overlappingPair();
    for (std::size_t parts : {2u, 3u, 4u}) {
        for (std::size_t k = 1; k < parts; ++k) {
            const std::size_t boundary = k * (data.size() / parts);
            const Bytes around = hostileBytes(rng, 6000);
            data.replace(boundary - around.size() / 2, around.size(), around);
            // A find just before the boundary whose bytes hide a header just after it.
            data.replace(boundary - 30 - 40 * parts, pair.size(), pair);
            data.replace(boundary - 20, pair.size(), pair);
        }
    }
    const std::string path = dir.write("parts.bin", data);
    const auto expected = scanBytes(data);
    ASSERT_EQ(expected, referenceScan(data, kDefaultScanBlockBytes));
    ASSERT_GT(expected.size(), 100u);
    for (std::size_t block : {std::size_t{4093}, kDefaultScanBlockBytes}) EXPECT_EQ(scanFile(path, block), expected) << block;

    // A handler that ends the search in a later part sees exactly the first finds.
    std::vector<Find> some;
    auto stopped = FindWavesInFile(path, [&](std::uint64_t o, const WaveHeader& h) {
        some.push_back({o, h});
        return some.size() < expected.size() - 3;
    });
    ASSERT_TRUE(stopped.has_value());
    EXPECT_FALSE(*stopped);
    EXPECT_EQ(some, std::vector<Find>(expected.begin(), expected.end() - 3));

    // Cut short during the search (at the first find), the file ends within the first part.
    const std::size_t cut = std::size_t{1} << 20;
    data.replace(100, pair.size(), pair);
    dir.write("parts.bin", data);
    std::vector<Find> beforeCut;
    auto shortened = FindWavesInFile(path, [&](std::uint64_t o, const WaveHeader& h) {
        if (beforeCut.empty()) {
            EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);
        }
        beforeCut.push_back({o, h});
        return true;
    });
    ASSERT_TRUE(shortened.has_value());
    EXPECT_TRUE(*shortened);
    EXPECT_EQ(beforeCut, scanBytes(data.substr(0, cut)));
}

// The search reads to the end the file has when it gets there: a file that grows or shrinks
// while it is searched (here at the first find, near the start) is searched as it then is.
TEST(WaveFinderTest, AFileThatChangesSizeDuringTheSearchIsReadToItsNewEnd) {
    TempDir dir;
    const Bytes w = wave(Bytes(100, '\x80'));
    const Bytes start = Bytes(16, '.') + w + Bytes((std::size_t{3} << 20) - 16 - w.size(), '.');
    const Bytes far = Bytes(5000, '.') + w;  // a find past the first 3 MiB
    struct Case {
        const char* what;
        std::size_t newSize;    // 0: grows by `far`
        std::size_t finds;
    };
    const Case cases[] = {
        {"grows", 0, 2},
        {"shrinks", std::size_t{2} << 20, 1},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write("changing.bin", c.newSize == 0 ? start : start + far);
        std::vector<std::uint64_t> offsets;
        auto r = FindWavesInFile(path, [&](std::uint64_t o, const WaveHeader&) {
            if (offsets.empty()) {
                if (c.newSize == 0) {
                    std::ofstream(path, std::ios::binary | std::ios::app) << far;
                } else {
                    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.newSize)), 0);
                }
            }
            offsets.push_back(o);
            return true;
        });
        ASSERT_TRUE(r.has_value()) << c.what;
        EXPECT_TRUE(*r) << c.what;
        ASSERT_EQ(offsets.size(), c.finds) << c.what;
        EXPECT_EQ(offsets[0], 16u) << c.what;
        if (c.finds == 2) {
            EXPECT_EQ(offsets[1], start.size() + 5000) << c.what;
        }
    }
}

// A read that fails is reported with the offset it was made at, after the finds before it.
TEST(WaveFinderTest, AFailingReadIsReportedWithItsOffset) {
    // Reading a process's memory at address 0 fails: nothing is mapped there.
    auto r = FindWavesInFile("/proc/self/mem", [](std::uint64_t, const WaveHeader&) { return true; });
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, ScanFailure::Kind::ReadFailed);
    EXPECT_EQ(r.error().errnum, EIO);
    EXPECT_EQ(r.error().offset, 0u);
}

TEST(ScanWaveDataTest, AWaveFileOnItsOwn) {
    TempDir dir;
    const Bytes w = wave(Bytes(1000, '\x80'), 2, 22050);
    const std::string path = dir.write("one.wav", w);
    FoundTable table;
    ScanOutcome out = ScanWaveData(table, path);
    EXPECT_FALSE(out.error);
    ASSERT_EQ(out.entryCount, 1);
    const FoundEntry& e = *table.entry(1);
    EXPECT_EQ(e.Address, 1);
    EXPECT_EQ(e.FileSize, static_cast<std::int32_t>(w.size()));
    EXPECT_EQ(e.FileName, path);
    EXPECT_EQ(e.Channels, 2);
    EXPECT_EQ(ChannelName(e.Channels), "STEREO");
    EXPECT_EQ(e.SampleRate, 22050);
    EXPECT_EQ(e.FormatType, 1);
    EXPECT_EQ(e.FmtSize, 16);
    EXPECT_EQ(e.AvgBytesPerSec, 44100);
    EXPECT_EQ(e.BlockAlign, 2);
    EXPECT_EQ(std::string(e.ChunkID.data(), 4), "RIFF");
    EXPECT_EQ(std::string(e.FormType.data(), 4), "WAVE");
    EXPECT_EQ(std::string(e.FmtID.data(), 4), "fmt ");
    EXPECT_EQ(table.entry(0), nullptr);
    EXPECT_EQ(table.entry(2), nullptr);
    EXPECT_EQ(ChannelName(1), "MONO");
    EXPECT_EQ(ChannelName(0), "ETC");
    EXPECT_EQ(ChannelName(3), "ETC");
}

TEST(ScanWaveDataTest, RejectedCandidatesNestedAndFollowingWaves) {
    TempDir dir;
    const Bytes inner = wave(Bytes(64, '\x40'));
    const Bytes outer = wave(Bytes(10, '\x80') + inner + Bytes(10, '\x80'));
    const Bytes avi = header({.form = "AVI "});
    const Bytes mp3 = header({.formatTag = 85});
    const Bytes quad = header({.channels = 4});
    // Each rejected header is followed at once by a WAVE, which is still found at its true place.
    const Bytes data = Bytes(5, 'a') + avi + outer + mp3 + inner + quad + inner + inner;
    const std::string path = dir.write("mixed.bin", data);
    FoundTable table;
    ScanOutcome out = ScanWaveData(table, path);
    ASSERT_EQ(out.entryCount, 5);
    std::int64_t at = 1 + 5 + static_cast<std::int64_t>(avi.size());
    const std::int64_t expected[] = {
        at,
        at + 44 + 10,  // inside the sample data of the first
        at + static_cast<std::int64_t>(outer.size() + mp3.size()),
        at + static_cast<std::int64_t>(outer.size() + mp3.size() + inner.size() + quad.size()),
        at + static_cast<std::int64_t>(outer.size() + mp3.size() + 2 * inner.size() + quad.size()),
    };
    for (int i = 0; i < 5; ++i) EXPECT_EQ(table.entry(i + 1)->Address, expected[i]) << i;
    EXPECT_EQ(table.entry(1)->FileSize, static_cast<std::int32_t>(outer.size()));
    EXPECT_EQ(table.entry(2)->FileSize, static_cast<std::int32_t>(inner.size()));

    // A second file appends to the table; the answer is the table's count.
    const std::string second = dir.write("second.bin", inner);
    EXPECT_EQ(ScanWaveData(table, second).entryCount, 6);
    EXPECT_EQ(table.entry(6)->FileName, second);
}

TEST(ScanWaveDataTest, AHugeDeclaredSizeDoesNotEndTheScan) {
    // A header whose copy length passes 32 bits used to abort the whole scan with "no WAVE data".
    TempDir dir;
    const Bytes w = wave(Bytes(10, '\x80'));
    const Bytes data = header({.chunkSize = 0x7FFFFFFFu}) + w + header({.chunkSize = 0x7FFFFFF7u});
    const std::string path = dir.write("huge.bin", data);
    FoundTable table;
    ScanOutcome out = ScanWaveData(table, path);
    EXPECT_FALSE(out.error);
    ASSERT_EQ(out.entryCount, 2);
    EXPECT_EQ(table.entry(1)->Address, 35);
    EXPECT_EQ(table.entry(2)->FileSize, 0x7FFFFFFF);
}

TEST(ScanWaveDataTest, EmptyAndUnreadableFiles) {
    TempDir dir;
    FoundTable table;
    ScanOutcome empty = ScanWaveData(table, dir.write("empty", ""));
    EXPECT_EQ(empty.entryCount, 0);
    EXPECT_FALSE(empty.error);  // no message for an empty file

    ScanOutcome missing = ScanWaveData(table, dir.str("missing.exe"));
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.entryCount, 0);
    EXPECT_EQ(ScanErrorMessage(*missing.error, dir.str("missing.exe")),
              "ファイルが見つかりません。\n" + dir.shown("missing.exe"));

    ScanOutcome folder = ScanWaveData(table, dir.str(""));
    ASSERT_TRUE(folder.error);
    EXPECT_EQ(folder.error->failure.kind, ScanFailure::Kind::NotAFile);

    // A FIFO is refused at once rather than waited on.
    ASSERT_EQ(::mkfifo(dir.str("fifo").c_str(), 0600), 0);
    ScanOutcome fifo = ScanWaveData(table, dir.str("fifo"));
    ASSERT_TRUE(fifo.error);
    EXPECT_EQ(fifo.error->failure.kind, ScanFailure::Kind::NotAFile);

    // A link loop gives its reason, as any file that cannot be opened does.
    std::filesystem::create_symlink("loop2", dir.str("loop1"));
    std::filesystem::create_symlink("loop1", dir.str("loop2"));
    ScanOutcome loop = ScanWaveData(table, dir.str("loop1"));
    ASSERT_TRUE(loop.error);
    EXPECT_EQ(loop.error->failure.kind, ScanFailure::Kind::CannotOpen);
    EXPECT_EQ(ScanErrorMessage(*loop.error, dir.str("loop1")),
              "パス/ファイル アクセス エラーです。 (Too many levels of symbolic links)\n" + dir.shown("loop1"));

    // Finds appended before a failure stay; the failed scan answers 0.
    ScanWaveData(table, dir.write("one.wav", wave("x")));
    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(ScanWaveData(table, dir.str("missing.exe")).entryCount, 0);
    EXPECT_EQ(table.count(), 1);
}

TEST(ScanWaveDataTest, AFullTableKeepsTheFirstFindsAndSaysSoOnce) {
    TempDir dir;
    Bytes many;
    const int total = FoundTable::kMaxEntries + 5;
    many.reserve(static_cast<std::size_t>(total) * kWaveHeaderBytes);
    for (int i = 0; i < total; ++i) many += header({.rate = static_cast<std::uint32_t>(i)});
    const std::string path = dir.write("many.bin", many);
    FoundTable table;
    ScanOutcome first = ScanWaveData(table, path);
    EXPECT_FALSE(first.error);
    EXPECT_EQ(first.entryCount, FoundTable::kMaxEntries);
    EXPECT_TRUE(first.findsDropped);
    EXPECT_EQ(table.entry(FoundTable::kMaxEntries)->SampleRate, FoundTable::kMaxEntries - 1);
    ScanOutcome again = ScanWaveData(table, path);
    EXPECT_EQ(again.entryCount, FoundTable::kMaxEntries);
    EXPECT_FALSE(again.findsDropped);  // said once
    table.clear();
    EXPECT_EQ(table.count(), 0);
    EXPECT_TRUE(ScanWaveData(table, path).findsDropped);
}

TEST(ExtractWaveTest, WritesExactlyTheFindOverALongerFile) {
    TempDir dir;
    const Bytes w = wave(Bytes(3000, '\x33'));
    const std::string src = dir.write("game.exe", Bytes(777, 'E') + w + Bytes(99, 'E'));
    FoundTable table;
    ASSERT_EQ(ScanWaveData(table, src).entryCount, 1);
    const std::string target = dir.write("out.wav", Bytes(100000, 'L'));
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(ExtractWave(table, 1, target));
    EXPECT_EQ(readFile(target), w);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file keeps its permissions
    ASSERT_TRUE(ExtractWave(table, 1, dir.str("new.wav")));
    EXPECT_EQ(readFile(dir.str("new.wav")), w);
}

TEST(ExtractWaveTest, ADeclaredSizePastTheEndIsFilledWithZeros) {
    TempDir dir;
    const Bytes w = wave(Bytes(100, '\x55'));
    const std::size_t declared = 3u << 20;  // more than one piece of copying
    Bytes cut = w;
    const std::uint32_t size = static_cast<std::uint32_t>(declared - 8);
    std::memcpy(cut.data() + 4, &size, 4);
    const std::string src = dir.write("cut.bin", Bytes(3, 'x') + cut);
    FoundTable table;
    ASSERT_EQ(ScanWaveData(table, src).entryCount, 1);
    ASSERT_EQ(table.entry(1)->FileSize, static_cast<std::int32_t>(declared));
    ASSERT_TRUE(ExtractWave(table, 1, dir.str("out.wav")));
    const Bytes out = readFile(dir.str("out.wav"));
    ASSERT_EQ(out.size(), declared);
    EXPECT_EQ(out.substr(0, cut.size()), cut);
    EXPECT_EQ(out.find_first_not_of('\0', cut.size()), std::string::npos);
}

TEST(ExtractWaveTest, RefusesTheSourceItselfAndKeepsIt) {
    // Extracting onto the file that holds the find used to empty it and report success.
    TempDir dir;
    const Bytes data = Bytes(50, 'p') + wave(Bytes(500, '\x70')) + Bytes(50, 'p');
    const std::string src = dir.write("prog.exe", data);
    ASSERT_EQ(::link(src.c_str(), dir.str("hard.exe").c_str()), 0);
    ASSERT_EQ(::symlink(src.c_str(), dir.str("soft.exe").c_str()), 0);
    FoundTable table;
    ASSERT_EQ(ScanWaveData(table, src).entryCount, 1);
    for (const std::string& target : {src, dir.str("hard.exe"), dir.str("soft.exe")}) {
        auto r = ExtractWave(table, 1, target);
        ASSERT_FALSE(r) << target;
        EXPECT_EQ(r.error().kind, ExtractError::Kind::SameFile);
        EXPECT_EQ(readFile(src), data);
    }
    auto r = ExtractWave(table, 1, src);
    EXPECT_EQ(ExtractErrorMessage(r.error(), src, src),
              r.error().text() + "\n" + platform::text::pathForDisplay(src) + " -> " + platform::text::pathForDisplay(src));
}

TEST(ExtractWaveTest, FailuresAreReportedAndLeaveNothingBehind) {
    TempDir dir;
    const std::string src = dir.write("a.wav", wave(Bytes(10, 'a')));
    FoundTable table;
    ASSERT_EQ(ScanWaveData(table, src).entryCount, 1);
    EXPECT_EQ(ExtractWave(table, 0, dir.str("x.wav")).error().kind, ExtractError::Kind::NoSuchEntry);
    EXPECT_EQ(ExtractWave(table, 2, dir.str("x.wav")).error().kind, ExtractError::Kind::NoSuchEntry);
    EXPECT_EQ(ExtractWave(table, 1, dir.str("nofolder/x.wav")).error().kind, ExtractError::Kind::TargetUnavailable);
    fs::create_directory(dir.str("folder"));
    EXPECT_EQ(ExtractWave(table, 1, dir.str("folder")).error().kind, ExtractError::Kind::TargetUnavailable);
    EXPECT_TRUE(fs::is_empty(dir.str("folder")));
    // The source has gone since the scan.
    fs::rename(src, dir.str("moved.wav"));
    EXPECT_EQ(ExtractWave(table, 1, dir.str("x.wav")).error().kind, ExtractError::Kind::SourceUnavailable);
    EXPECT_FALSE(fs::exists(dir.str("x.wav")));
    // Only the moved source and the empty folder remain: no temporary files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.str("")), fs::directory_iterator()), 2);
}

// The messages named a file by its bytes, so a folder named in CP932 (歌) read "��" in them:
// each shows the path as the user reads it.
TEST(WaveMessagesTest, PathsNamedInCp932ReadAsTheyDo) {
    const std::string source = "/t4/\x89\xcc/\xff\xfe/\x90\x5b.exe";  // 歌/ff fe/深.exe
    const std::string target = "/t4/\x89\xcc/samp0001.WAV";
    const std::string sourceShown = "/t4/歌/" + platform::text::nameForDisplay("\xff\xfe") + "/深.exe";
    const std::string targetShown = "/t4/歌/samp0001.WAV";
    const ScanError scan{ScanFailure{ScanFailure::Kind::ReadFailed, EIO, 0}};
    const ExtractError extract{ExtractError::Kind::WriteFailed, ENOSPC};
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"scan error", ScanErrorMessage(scan, source), scan.text() + "\n" + sourceShown},
        {"extract error", ExtractErrorMessage(extract, source, target), extract.text() + "\n" + sourceShown + " -> " + targetShown},
        {"padding question", PaddingQuestion(source, 4096),
         "このﾘｿｰｽはﾌｧｲﾙの終わりを越えています。\n" + sourceShown +
             "\n足りない 4096 ﾊﾞｲﾄを 0 で埋めて保存しますか?\n(いいえ: ﾌｧｲﾙにある分だけを保存します)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
}
