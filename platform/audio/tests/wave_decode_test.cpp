// WAVE files in the encodings the wave audio device plays, made by sox and decoded to the same
// samples as sox's own decoding; other encodings and damaged ADPCM blocks are refused.
#include "platform/audio/wave_decode.h"

#include "platform/testing/run_tool.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform::audio;
using testsupport::runTool;

// One sox recipe: a name, the sox output options, and the bit depth the decoded samples must have;
// the compressed encodings decode to 16 bits.
struct Made {
    const char* name;
    std::vector<std::string> format;  // sox output options
    int bits;                         // of the decoded samples
};

const Made kPlayable[] = {
    {"pcm8_mono", {"-r", "11025", "-e", "unsigned", "-b", "8", "-c", "1"}, 8},
    {"pcm16_stereo", {"-r", "22050", "-e", "signed", "-b", "16", "-c", "2"}, 16},
    {"alaw_mono", {"-r", "8000", "-e", "a-law", "-c", "1"}, 16},
    {"ulaw_stereo", {"-r", "8000", "-e", "u-law", "-c", "2"}, 16},
    {"msadpcm_mono", {"-r", "22050", "-e", "ms-adpcm", "-c", "1"}, 16},
    {"msadpcm_stereo", {"-r", "11025", "-e", "ms-adpcm", "-c", "2"}, 16},
};

// Runs sox with no input (-n), the given output options, and synth generating a sine sweeping 300
// to 2000 Hz and a 440 Hz sine for `seconds` (default 0.37), into name.wav.
std::string make(const testsupport::TempDir& dir, const char* name, const std::vector<std::string>& format,
                 const char* seconds = "0.37") {
    const std::string path = dir.str(std::string(name) + ".wav");
    std::vector<std::string> args{"sox", "-n"};
    args.insert(args.end(), format.begin(), format.end());
    args.insert(args.end(), {path, "synth", seconds, "sine", "300-2000", "sine", "440"});
    const auto r = runTool(args);
    // A sox failure is not fatal here; decoding the missing path then fails with its own message.
    EXPECT_EQ(r.exitCode, 0) << "sox is needed: " << r.err;
    return path;
}

TEST(WaveDecode, SamplesEqualSoxsOwnDecoding) {
    testsupport::TempDir dir;
    for (const Made& m : kPlayable) {
        SCOPED_TRACE(m.name);
        const std::string path = make(dir, m.name, m.format);
        const auto sound = decodeWaveFile(path);
        ASSERT_TRUE(sound) << sound.error().message;
        EXPECT_EQ(sound->format.bitsPerSample, m.bits);
        // The reference decoding is sox writing raw samples to stdout, unsigned for 8-bit and
        // signed otherwise.
        const auto raw = runTool({"sox", path, "-t", "raw", "-e", m.bits == 8 ? "unsigned" : "signed", "-b",
                                  std::to_string(m.bits), "-"});
        ASSERT_EQ(raw.exitCode, 0) << raw.err;
        ASSERT_EQ(sound->samples.size(), raw.out.size());
        // raw.out holds chars, so each is cast to uint8_t to compare bytes above 127 whatever the
        // signedness of char.
        EXPECT_TRUE(std::equal(sound->samples.begin(), sound->samples.end(), raw.out.begin(),
                               [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
    }
}

TEST(WaveDecode, OtherEncodingsAreRefused) {
    testsupport::TempDir dir;
    // bits is 0 because none of these decodes; each must fail as Unsupported rather than as a
    // parse error.
    const Made refused[] = {
        {"float32", {"-r", "8000", "-e", "floating-point", "-b", "32", "-c", "1"}, 0},
        {"three_channels", {"-r", "8000", "-e", "signed", "-b", "16", "-c", "3"}, 0},
        {"ima_adpcm", {"-r", "8000", "-e", "ima-adpcm", "-c", "1"}, 0},
        {"pcm24", {"-r", "8000", "-e", "signed", "-b", "24", "-c", "1"}, 0},
    };
    for (const Made& m : refused) {
        const auto sound = decodeWaveFile(make(dir, m.name, m.format, "0.1"));
        ASSERT_FALSE(sound) << m.name;
        EXPECT_EQ(sound.error().kind, WaveError::Kind::Unsupported) << m.name << ": " << sound.error().message;
    }
}

TEST(WaveDecode, DamagedAdpcmIsRefusedWithItsOffset) {
    testsupport::TempDir dir;
    const std::string path = make(dir, "adpcm", {"-r", "8000", "-e", "ms-adpcm", "-c", "1"}, "0.1");
    auto bytes = testsupport::readBytes(path);
    // parseWaveChunks supplies the byte offsets used to damage copies of the file in place.
    auto chunks = parseWaveChunks(bytes);
    ASSERT_TRUE(chunks);
    bytes[chunks->dataOffset] = 200;  // predictor past the seven coefficient pairs
    const auto bad = decodeWave(bytes);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, WaveError::Kind::BadChunk);
    // The error offset must be the first byte of the damaged data.
    EXPECT_EQ(bad.error().offset, chunks->dataOffset);
    auto shortTable = testsupport::readBytes(path);
    // Only rejection is checked for this damaged format chunk, not its kind.
    shortTable[chunks->formatOffset + 20] = 0xFF;  // more coefficients than the chunk holds
    EXPECT_FALSE(decodeWave(shortTable));
}

// Pins decoder outputs at fixed codes, including symmetry: 0x00 and 0x80 give opposite values, as
// do 0xD5 and 0x55.
TEST(WaveDecode, G711Tables) {
    EXPECT_EQ(muLawToLinear(0xFF), 0);
    EXPECT_EQ(muLawToLinear(0x00), -32124);
    EXPECT_EQ(muLawToLinear(0x80), 32124);
    EXPECT_EQ(aLawToLinear(0xD5), 8);
    EXPECT_EQ(aLawToLinear(0x55), -8);
    EXPECT_EQ(aLawToLinear(0xAA), 32256);
}

}  // namespace
