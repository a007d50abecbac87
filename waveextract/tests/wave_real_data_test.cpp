// The finder and extractor on WAVE data made by sox, placed inside real programs and inside
// resource files made by windres, checked against grep's byte offsets, soxi and sox's own
// decoding. Every fixture is made at test time in a temporary folder.

#include "waveextract/wave_util.h"

#include "platform/audio/wave_decode.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace waveextract;
using testsupport::readFile;
using testsupport::runTool;
using testsupport::writeFile;

namespace {

using Bytes = std::string;

struct SoxSource {
    const char* name;
    std::vector<std::string> format;  // sox output options
    const char* length;               // synth length
    bool accepted;                    // passes the header tests
};

// sox writes WAVE_FORMAT_EXTENSIBLE (tag 0xFFFE) for more than 16 bits or more than two
// channels, IMA ADPCM as tag 0x11 and GSM as 0x31: all outside the accepted tags 0..9.
const SoxSource kSources[] = {
    {"pcm8_8000_mono", {"-r", "8000", "-b", "8", "-c", "1"}, "0.2", true},
    {"pcm8_11025_mono_odd", {"-r", "11025", "-b", "8", "-c", "1"}, "1001s", true},
    {"pcm16_22050_stereo", {"-r", "22050", "-b", "16", "-c", "2"}, "0.3", true},
    {"pcm16_44100_mono", {"-r", "44100", "-b", "16", "-c", "1"}, "0.25", true},
    {"float32_48000_mono", {"-r", "48000", "-e", "floating-point", "-b", "32", "-c", "1"}, "0.1", true},
    {"alaw_8000_mono", {"-r", "8000", "-e", "a-law", "-c", "1"}, "0.2", true},
    {"ulaw_8000_stereo", {"-r", "8000", "-e", "u-law", "-c", "2"}, "0.2", true},
    {"msadpcm_11025_mono", {"-r", "11025", "-e", "ms-adpcm", "-c", "1"}, "0.3", true},
    {"pcm24_44100_stereo", {"-r", "44100", "-b", "24", "-c", "2"}, "0.1", false},
    {"pcm32_32000_mono", {"-r", "32000", "-b", "32", "-c", "1"}, "0.1", false},
    {"pcm16_11025_3ch", {"-r", "11025", "-b", "16", "-c", "3"}, "0.1", false},
    {"pcm16_11025_4ch", {"-r", "11025", "-b", "16", "-c", "4"}, "0.1", false},
    {"imaadpcm_8000_mono", {"-r", "8000", "-e", "ima-adpcm", "-c", "1"}, "0.2", false},
    {"gsm_8000_mono", {"-r", "8000", "-e", "gsm-full-rate", "-c", "1"}, "0.2", false},
};

std::set<std::uint64_t> grepRiffOffsets(const fs::path& file) {
    auto r = runTool({"grep", "-obUaP", "RIFF", file.string()});
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.err;  // 1: no match
    std::set<std::uint64_t> offsets;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) offsets.insert(std::stoull(line.substr(0, line.find(':'))));
    return offsets;
}

// binwalk's raw string search, a second opinion on where the tags are.
std::set<std::uint64_t> binwalkRiffOffsets(const fs::path& file) {
    auto r = runTool({"binwalk", "-R", "RIFF", file.string()});
    EXPECT_EQ(r.exitCode, 0) << "binwalk is needed (scripts/packages.txt): " << r.err;
    std::set<std::uint64_t> offsets;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Raw signature") != std::string::npos) offsets.insert(std::stoull(line));
    }
    return offsets;
}

std::set<std::uint64_t> findOffsets(const FoundTable& table) {
    std::set<std::uint64_t> offsets;
    for (const auto& e : table.entries()) offsets.insert(static_cast<std::uint64_t>(e.Address - 1));
    return offsets;
}

// Decoded samples as sox reads them (32-bit float, the file's own rate and channels).
Bytes decoded(const fs::path& wav) {
    auto r = runTool({"sox", wav.string(), "-t", "f32", "-"});
    EXPECT_EQ(r.exitCode, 0) << wav << ": " << r.err;
    return r.out;
}

std::string soxiField(const fs::path& wav, const char* option) {
    auto r = runTool({"soxi", option, wav.string()});
    EXPECT_EQ(r.exitCode, 0) << wav << ": " << r.err;
    while (!r.out.empty() && (r.out.back() == '\n' || r.out.back() == ' ')) r.out.pop_back();
    return r.out;
}

class WaveRealData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testsupport::TempDir;
        sources_ = new std::map<std::string, Bytes>;
        for (const auto& s : kSources) {
            std::vector<std::string> args{"sox", "-n"};
            args.insert(args.end(), s.format.begin(), s.format.end());
            args.push_back(source(s.name).string());
            for (const char* a : {"synth", s.length, "sine", "300-3000"}) args.emplace_back(a);
            auto r = runTool(args);
            ASSERT_EQ(r.exitCode, 0) << "sox is needed (scripts/packages.txt): " << r.err;
            (*sources_)[s.name] = readFile(source(s.name));
        }
    }
    static void TearDownTestSuite() {
        delete dir_;
        delete sources_;
    }

    static fs::path source(const std::string& name) { return *dir_ / (name + ".wav"); }
    static const Bytes& bytes(const std::string& name) { return sources_->at(name); }

    // Extracts entry n and checks the result with soxi and sox against the source WAVE.
    void expectExtractsTo(const FoundTable& table, int n, const std::string& sourceName) {
        SCOPED_TRACE("entry " + std::to_string(n) + " from " + sourceName);
        const fs::path out = *dir_ / ("extracted_" + std::to_string(n) + ".wav");
        ASSERT_TRUE(ExtractWave(table, n, out.string()));
        EXPECT_EQ(readFile(out), bytes(sourceName));
        EXPECT_EQ(soxiField(out, "-r"), soxiField(source(sourceName), "-r"));
        EXPECT_EQ(soxiField(out, "-c"), soxiField(source(sourceName), "-c"));
        EXPECT_EQ(soxiField(out, "-e"), soxiField(source(sourceName), "-e"));
        EXPECT_EQ(decoded(out), decoded(source(sourceName)));
    }

    static testsupport::TempDir* dir_;
    static std::map<std::string, Bytes>* sources_;
};

testsupport::TempDir* WaveRealData::dir_ = nullptr;
std::map<std::string, Bytes>* WaveRealData::sources_ = nullptr;

TEST_F(WaveRealData, SoxFilesOnTheirOwn) {
    for (const auto& s : kSources) {
        SCOPED_TRACE(s.name);
        FoundTable table;
        ScanOutcome out = ScanWaveData(table, source(s.name).string());
        EXPECT_FALSE(out.error);
        ASSERT_EQ(out.entryCount, s.accepted ? 1 : 0);
        if (!s.accepted) continue;
        const FoundEntry& e = *table.entry(1);
        EXPECT_EQ(e.Address, 1);
        EXPECT_EQ(e.FileSize, static_cast<std::int32_t>(bytes(s.name).size()));
        EXPECT_EQ(std::to_string(e.SampleRate), soxiField(source(s.name), "-r"));
        EXPECT_EQ(std::to_string(e.Channels), soxiField(source(s.name), "-c"));
        expectExtractsTo(table, 1, s.name);
    }
}

TEST_F(WaveRealData, SplicedIntoSystemPrograms) {
    for (const char* program : {"/bin/ls", "/bin/bash"}) {
        SCOPED_TRACE(program);
        const Bytes host = readFile(program);
        ASSERT_GT(host.size(), 100000u);
        ASSERT_TRUE(grepRiffOffsets(program).empty()) << "the host program already holds RIFF tags";
        // Odd places, three of them cutting the tag at a 10240-byte boundary, one near the end.
        std::vector<std::size_t> cuts = {1, 777, 3 * 10240 - 1, 5 * 10240 - 2, 7 * 10240 - 3, 99999, host.size() / 2 + 3};
        for (std::size_t k = cuts.size(); k < std::size(kSources); ++k) cuts.push_back(host.size() - 5 - (std::size(kSources) - k));
        std::sort(cuts.begin(), cuts.end());
        ASSERT_EQ(std::adjacent_find(cuts.begin(), cuts.end()), cuts.end());
        Bytes container;
        std::size_t from = 0;
        std::map<std::uint64_t, std::string> accepted;
        std::set<std::uint64_t> all;
        for (std::size_t k = 0; k < std::size(kSources); ++k) {
            container += host.substr(from, cuts[k] - from);
            from = cuts[k];
            all.insert(container.size());
            if (kSources[k].accepted) accepted[container.size()] = kSources[k].name;
            container += bytes(kSources[k].name);
        }
        container += host.substr(from);
        const fs::path path = *dir_ / (fs::path(program).filename().string() + "_spliced");
        writeFile(path, container);

        FoundTable table;
        ScanOutcome out = ScanWaveData(table, path.string(), 10240);
        EXPECT_FALSE(out.error);
        ASSERT_EQ(out.entryCount, static_cast<int>(accepted.size()));
        std::set<std::uint64_t> acceptedOffsets;
        for (const auto& [offset, name] : accepted) acceptedOffsets.insert(offset);
        EXPECT_EQ(findOffsets(table), acceptedOffsets);
        EXPECT_EQ(grepRiffOffsets(path), all);  // every other tag belongs to a rejected sox file
        EXPECT_EQ(binwalkRiffOffsets(path), all);

        // Any block size gives the same table.
        FoundTable big;
        ScanWaveData(big, path.string());
        EXPECT_EQ(findOffsets(big), acceptedOffsets);

        int n = 1;
        for (const auto& [offset, name] : accepted) expectExtractsTo(table, n++, name);
    }
}

TEST_F(WaveRealData, InsideWindresResourceFiles) {
    std::ostringstream rc;
    int id = 1;
    for (const auto& s : kSources) rc << "SND" << id++ << " WAVE \"" << source(s.name).string() << "\"\n";
    rc << "900 RCDATA \"" << source("pcm8_8000_mono").string() << "\"\n";  // the same data as raw data
    writeFile(*dir_ / "sounds.rc", rc.str());
    for (const char* form : {"res", "coff"}) {
        SCOPED_TRACE(form);
        const fs::path out = *dir_ / (std::string("sounds.") + form);
        auto r = runTool({"x86_64-w64-mingw32-windres", "--preprocessor=cat", "-i", (*dir_ / "sounds.rc").string(),
                          "-O", form, "-o", out.string()});
        ASSERT_EQ(r.exitCode, 0) << "windres is needed (binutils-mingw-w64-x86-64): " << r.err;
        const Bytes container = readFile(out);
        // Where each WAVE landed, by searching for its bytes.
        std::map<std::uint64_t, std::string> accepted;
        std::set<std::uint64_t> all;
        for (const auto& s : kSources) {
            const Bytes& b = bytes(s.name);
            for (std::size_t at = container.find(b); at != Bytes::npos; at = container.find(b, at + 1)) {
                all.insert(at);
                if (s.accepted) accepted[at] = s.name;
            }
        }
        ASSERT_EQ(accepted.size(), 9u);  // eight accepted WAVEs, one of them twice
        FoundTable table;
        ASSERT_EQ(ScanWaveData(table, out.string()).entryCount, 9);
        std::set<std::uint64_t> acceptedOffsets;
        for (const auto& [offset, name] : accepted) acceptedOffsets.insert(offset);
        EXPECT_EQ(findOffsets(table), acceptedOffsets);
        EXPECT_EQ(grepRiffOffsets(out), all);
        int n = 1;
        for (const auto& [offset, name] : accepted) expectExtractsTo(table, n++, name);
    }
}

TEST_F(WaveRealData, NestedFinds) {
    // sox takes the bytes of a WAVE as the 8-bit samples of a new one, twice over.
    const fs::path middle = *dir_ / "nested_middle.wav", outer = *dir_ / "nested_outer.wav";
    ASSERT_EQ(runTool({"sox", "-t", "u8", "-r", "8000", "-c", "1", source("pcm16_22050_stereo").string(),
                       middle.string()}).exitCode, 0);
    ASSERT_EQ(runTool({"sox", "-t", "u8", "-r", "8000", "-c", "1", middle.string(), outer.string()}).exitCode, 0);
    (*sources_)["nested_middle"] = readFile(middle);
    (*sources_)["nested_outer"] = readFile(outer);
    const Bytes container = readFile(outer);
    const std::uint64_t atMiddle = container.find(bytes("nested_middle"));
    const std::uint64_t atInner = container.find(bytes("pcm16_22050_stereo"));
    ASSERT_NE(atMiddle, Bytes::npos);
    ASSERT_NE(atInner, Bytes::npos);

    FoundTable table;
    ASSERT_EQ(ScanWaveData(table, outer.string()).entryCount, 3);
    EXPECT_EQ(findOffsets(table), (std::set<std::uint64_t>{0, atMiddle, atInner}));
    EXPECT_EQ(grepRiffOffsets(outer), (std::set<std::uint64_t>{0, atMiddle, atInner}));
    expectExtractsTo(table, 1, "nested_outer");
    expectExtractsTo(table, 2, "nested_middle");
    expectExtractsTo(table, 3, "pcm16_22050_stereo");
}

TEST_F(WaveRealData, DeclaredSizePastTheEndOfTheFile) {
    const Bytes& whole = bytes("pcm16_44100_mono");
    const std::size_t kept = (whole.size() * 3 / 5) & ~std::size_t{1};
    const fs::path cut = *dir_ / "cut.wav";
    writeFile(cut, Bytes(3, 'x') + whole.substr(0, kept));
    FoundTable table;
    ASSERT_EQ(ScanWaveData(table, cut.string()).entryCount, 1);
    EXPECT_EQ(table.entry(1)->Address, 4);
    EXPECT_EQ(table.entry(1)->FileSize, static_cast<std::int32_t>(whole.size()));

    const fs::path out = *dir_ / "cut_extracted.wav";
    ASSERT_TRUE(ExtractWave(table, 1, out.string()));
    const Bytes got = readFile(out);
    ASSERT_EQ(got.size(), whole.size());
    EXPECT_EQ(got.substr(0, kept), whole.substr(0, kept));
    EXPECT_EQ(got.find_first_not_of('\0', kept), Bytes::npos);  // the missing part is zeros
    EXPECT_EQ(soxiField(out, "-s"), soxiField(source("pcm16_44100_mono"), "-s"));
    // The samples that were there match; the rest decode as silence.
    const Bytes a = decoded(out), b = decoded(source("pcm16_44100_mono"));
    ASSERT_EQ(a.size(), b.size());
    const std::size_t keptSampleBytes = (kept - 44) / 2 * 4;  // 16-bit samples become 32-bit floats
    EXPECT_EQ(a.substr(0, keptSampleBytes), b.substr(0, keptSampleBytes));
    const float zero = 0.0f;
    for (std::size_t i = keptSampleBytes; i + 4 <= a.size(); i += 4) {
        ASSERT_EQ(std::memcmp(a.data() + i, &zero, 4), 0) << i;
    }
}

// Playing such a find used to write its declared size, zeros included, to the temporary
// folder; only what the file holds is copied now, with sizes that say so.
TEST_F(WaveRealData, ASourceOnlyCopyHoldsWhatTheFileHoldsAndReadsWhole) {
    struct Cut {
        const char* source;
        std::size_t kept;  // bytes of the WAVE left in the file
    };
    const Cut cuts[] = {
        {"pcm16_44100_mono", bytes("pcm16_44100_mono").size() * 3 / 5},
        {"pcm8_11025_mono_odd", bytes("pcm8_11025_mono_odd").size() - 1},
        {"msadpcm_11025_mono", bytes("msadpcm_11025_mono").size() / 2 + 3},  // inside a block
        {"ulaw_8000_stereo", 300},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.source);
        const Bytes& whole = bytes(c.source);
        const fs::path file = *dir_ / "cut_source.bin";
        writeFile(file, Bytes(5, 'x') + whole.substr(0, c.kept));
        FoundTable table;
        ASSERT_EQ(ScanWaveData(table, file.string()).entryCount, 1);
        EXPECT_EQ(PaddingBytes(table, 1), static_cast<std::int64_t>(whole.size() - c.kept));

        const fs::path out = *dir_ / "source_only.wav";
        ASSERT_TRUE(ExtractWave(table, 1, out.string(), Padding::SourceOnly));
        const Bytes got = readFile(out);
        ASSERT_EQ(got.size(), c.kept);
        EXPECT_EQ(got.substr(8, 28), whole.substr(8, 28)) << "the format is the find's";
        // Read whole by our own decoder (what playback opens) and by sox, as the samples that
        // the file held.
        EXPECT_TRUE(platform::audio::decodeWaveFile(out)) << "the player opens it";
        const auto r = runTool({"sox", "-V2", out.string(), "-t", "f32", "-"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "") << "sox reads it without a warning";
        const Bytes all = decoded(source(c.source));
        EXPECT_EQ(r.out, all.substr(0, r.out.size()));
        if (c.kept > 100) {
            EXPECT_FALSE(r.out.empty()) << "the samples the file held play";
        }
    }
    // Cut inside the data chunk's header, a find holds no sound: neither reader takes it.
    {
        writeFile(*dir_ / "cut_source.bin", bytes("pcm16_22050_stereo").substr(0, 40));
        FoundTable table;
        ASSERT_EQ(ScanWaveData(table, (*dir_ / "cut_source.bin").string()).entryCount, 1);
        ASSERT_TRUE(ExtractWave(table, 1, (*dir_ / "no_data.wav").string(), Padding::SourceOnly));
        EXPECT_EQ(fs::file_size(*dir_ / "no_data.wav"), 40u);
        EXPECT_FALSE(platform::audio::decodeWaveFile(*dir_ / "no_data.wav"));
        EXPECT_NE(runTool({"sox", (*dir_ / "no_data.wav").string(), "-n"}).exitCode, 0);
    }
    // A find whose file holds all of it is copied as it is.
    FoundTable table;
    ASSERT_EQ(ScanWaveData(table, source("pcm16_44100_mono").string()).entryCount, 1);
    EXPECT_EQ(PaddingBytes(table, 1), 0);
    ASSERT_TRUE(ExtractWave(table, 1, (*dir_ / "whole.wav").string(), Padding::SourceOnly));
    EXPECT_EQ(readFile(*dir_ / "whole.wav"), bytes("pcm16_44100_mono"));
}

// A 64-byte file whose header claims 268 MB: a copy for playback holds the 64 bytes.
TEST(ExtractWaveSizes, AHeaderThatClaimsFarMoreThanTheFileHolds) {
    testsupport::TempDir dir;
    Bytes file("RIFF\xf0\xff\xff\x0fWAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\xcc\xff\xff\x0f", 44);
    file += Bytes(20, '\x80');
    const fs::path source = dir / "tiny.bin";
    writeFile(source, file);
    FoundTable table;
    ASSERT_EQ(ScanWaveData(table, source.string()).entryCount, 1);
    EXPECT_EQ(PaddingBytes(table, 1), 0x0FFFFFF8 - 64);
    EXPECT_GE(PaddingBytes(table, 1), kLargePaddingBytes);
    ASSERT_TRUE(ExtractWave(table, 1, (dir / "played.wav").string(), Padding::SourceOnly));
    EXPECT_EQ(fs::file_size(dir / "played.wav"), 64u);
    EXPECT_EQ(soxiField(dir / "played.wav", "-s"), "20");
}

}  // namespace
