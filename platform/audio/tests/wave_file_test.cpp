/*
 * Tests the WAVE reader and writer: waveHeader writes a header, parseWave checks an in-memory file
 * and reports its format and data span, and readWaveFile loads a file from disk. Test files are
 * either made by sox or built by canonical() from waveHeader plus a sample ramp, then edited in
 * place with put16 and put32 at fixed header offsets. Each refusal is checked by its error kind,
 * and the reported offset must stay within the input.
 */
#include "platform/audio/wave_file.h"

#include "platform/audio/tests/audio_test_support.h"

#include <cstring>

namespace {

using namespace platform::audio;
using K = WaveError::Kind;

// Writes x little-endian at byte offset at; at+3 must lie inside v.
void put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(x >> (8 * i));
}
void put16(std::vector<std::uint8_t>& v, std::size_t at, std::uint16_t x) {
    v[at] = static_cast<std::uint8_t>(x);
    v[at + 1] = static_cast<std::uint8_t>(x >> 8);
}
// Appends a chunk header, the four-byte tag and then the size little-endian; the chunk body is
// added separately.
void append(std::vector<std::uint8_t>& v, const char* tag, std::uint32_t size) {
    v.insert(v.end(), tag, tag + 4);
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
}

// A canonical mono 16-bit file of `frames` frames.
std::vector<std::uint8_t> canonical(std::size_t frames = 4, PcmFormat f = {22050, 1, 16}) {
    // The data size is frames × bytesPerFrame, so the default 4 mono 16-bit frames give 8 data
    // bytes and a 52-byte file.
    const auto h = waveHeader(f, static_cast<std::uint32_t>(frames * static_cast<std::size_t>(f.bytesPerFrame())));
    std::vector<std::uint8_t> v(h.begin(), h.end());
    auto samples = audio_test::rampBytes(frames, f.channels, f.bitsPerSample);
    v.insert(v.end(), samples.begin(), samples.end());
    return v;
}

TEST(WaveFile, ReadsWhatSoxWrites) {
    // Files made by sox, including ones with extra chunks (LIST) and odd-sized padding.
    audio_test::TempDir dir;
    struct Case {
        const char* args;
        PcmFormat format;
    };
    const Case cases[] = {
        {"-r 44100 -c 2 -b 16 -e signed-integer", {44100, 2, 16}},
        {"-r 22050 -c 1 -b 16 -e signed-integer", {22050, 1, 16}},
        {"-r 11025 -c 1 -b 8 -e unsigned-integer", {11025, 1, 8}},
        {"-r 8000 -c 2 -b 8 -e unsigned-integer", {8000, 2, 8}},
    };
    for (const Case& c : cases) {
        const auto path = dir / "tone.wav";
        // --comment gives sox a text to store in an extra chunk, which the reader must skip.
        const auto made = audio_test::soxSine(path, std::string(c.args) + " --comment odd", "0.1", 440);
        ASSERT_EQ(made.exitCode, 0) << "sox failed: " << c.args << ": " << made.err;
        auto sound = readWaveFile(path);
        ASSERT_TRUE(sound) << sound.error().message;
        EXPECT_EQ(sound->format, c.format) << c.args;
        EXPECT_EQ(sound->samples, audio_test::soxRawSamples(path, c.format.bitsPerSample)) << c.args;
    }
}

TEST(WaveFile, HeaderIsTheCanonical44Bytes) {
    const auto h = waveHeader(PcmFormat{44100, 2, 16}, 1000);
    const std::uint8_t expected[44] = {'R', 'I', 'F', 'F', 0x0C, 0x04, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                       16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0,
                                       4, 0, 16, 0, 'd', 'a', 't', 'a', 0xE8, 0x03, 0, 0};
    // memcmp over all 44 bytes checks field layout and byte order at once.
    EXPECT_EQ(std::memcmp(h.data(), expected, 44), 0);
}

TEST(WaveFile, SkipsUnknownChunksAndPadding) {
    std::vector<std::uint8_t> v = canonical(0);
    // Keeps the 12-byte RIFF header and the 24-byte fmt chunk (8-byte chunk header plus 16-byte
    // body) of the canonical file, and drops its data chunk.
    v.resize(36);  // up to the data chunk
    append(v, "LIST", 3);
    v.insert(v.end(), {'a', 'b', 'c', 0});  // odd size, one pad byte
    append(v, "data", 6);
    v.insert(v.end(), {1, 2, 3, 4, 5, 6});
    // The RIFF size is the total size minus 8 bytes for the RIFF tag and size field.
    put32(v, 4, static_cast<std::uint32_t>(v.size() - 8));
    auto layout = parseWave(v);
    ASSERT_TRUE(layout) << layout.error().message;
    // 36 + 8 (LIST header) + 4 (3 bytes plus one pad) + 8 (data header) = 56, and the total is 62,
    // so the data starts at size - 6.
    EXPECT_EQ(layout->dataOffset, v.size() - 6);
    EXPECT_EQ(layout->dataBytes, 6u);
}

TEST(WaveFile, AcceptsExtensiblePcmAndDropsAPartialFrame) {
    std::vector<std::uint8_t> v;
    append(v, "RIFF", 0);
    v.insert(v.end(), {'W', 'A', 'V', 'E'});
    append(v, "fmt ", 40);
    // f is the start of the 40-byte fmt body: format tag, channels, rate, byte rate, block align
    // and bits, then the extension size 22 at f+16 and the 16 subformat bytes at f+24.
    const std::size_t f = v.size();
    v.resize(f + 40);
    put16(v, f, 0xFFFE);
    put16(v, f + 2, 2);
    put32(v, f + 4, 48000);
    put32(v, f + 8, 192000);
    put16(v, f + 12, 4);
    put16(v, f + 14, 16);
    put16(v, f + 16, 22);
    const std::uint8_t pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71};
    std::memcpy(v.data() + f + 24, pcm, 16);
    // With a block align of 4, 10 bytes are 2.5 frames, so dataBytes must drop to 8.
    append(v, "data", 10);  // two frames and a half
    v.resize(v.size() + 10);
    put32(v, 4, static_cast<std::uint32_t>(v.size() - 8));
    auto layout = parseWave(v);
    ASSERT_TRUE(layout) << layout.error().message;
    EXPECT_EQ(layout->format, (PcmFormat{48000, 2, 16}));
    EXPECT_EQ(layout->dataBytes, 8u);
}

// Hostile inputs: each is refused with its kind, never read past the end.
TEST(WaveFile, CorruptInputsAreRefused) {
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        K kind;
    };
    // Offsets in the canonical file: 4 RIFF size, 12 fmt tag, 16 fmt size, 20 format tag, 22
    // channels, 24 rate, 32 block align, 34 bits, 36 data tag, 40 data size.
    const Case cases[] = {
        {"empty", [](auto& v) { v.clear(); }, K::Truncated},
        {"eleven bytes", [](auto& v) { v.resize(11); }, K::Truncated},
        {"not RIFF", [](auto& v) { v[0] = 'X'; }, K::NotRiff},
        {"not WAVE", [](auto& v) { v[8] = 'A'; }, K::NotWave},
        {"RIFF size past the end", [](auto& v) { put32(v, 4, 0xFFFFFFF0); }, K::Truncated},
        {"truncated data", [](auto& v) { v.resize(v.size() - 2); }, K::Truncated},
        {"data size past the end", [](auto& v) { put32(v, 40, 0x7FFFFFFF); }, K::Truncated},
        {"huge fmt size", [](auto& v) { put32(v, 16, 0xFFFFFFF8); }, K::Truncated},
        {"short fmt", [](auto& v) { put32(v, 16, 8); }, K::BadChunk},
        {"compressed", [](auto& v) { put16(v, 20, 2); }, K::Unsupported},
        {"three channels", [](auto& v) { put16(v, 22, 3); put16(v, 32, 6); }, K::Unsupported},
        {"zero channels", [](auto& v) { put16(v, 22, 0); }, K::Unsupported},
        {"24 bits", [](auto& v) { put16(v, 34, 24); put16(v, 32, 3); }, K::Unsupported},
        {"zero rate", [](auto& v) { put32(v, 24, 0); }, K::Unsupported},
        {"bad block align", [](auto& v) { put16(v, 32, 7); }, K::BadChunk},
        {"no fmt", [](auto& v) { std::memcpy(v.data() + 12, "junk", 4); }, K::NoFormat},
        {"no data", [](auto& v) { std::memcpy(v.data() + 36, "junk", 4); }, K::NoData},
        {"RIFF header only", [](auto& v) { v.resize(12); put32(v, 4, 4); }, K::NoFormat},
    };
    for (const Case& c : cases) {
        auto v = canonical();
        c.spoil(v);
        auto layout = parseWave(v);
        ASSERT_FALSE(layout) << c.name;
        EXPECT_EQ(layout.error().kind, c.kind) << c.name << ": " << layout.error().message;
        // The reported offset may be at most the input size, or 44 for inputs shorter than a
        // header.
        EXPECT_LE(layout.error().offset, std::max<std::size_t>(v.size(), 44)) << c.name;
    }
}

TEST(WaveFile, EveryTruncationOfAValidFileIsRefusedOrShort) {
    // Cutting a file at any byte never reads out of bounds (the sanitizers watch).
    const auto v = canonical(8, PcmFormat{8000, 2, 16});
    // n runs over every proper prefix of the 76-byte file (44 bytes plus 8 stereo 16-bit frames of
    // 4 bytes), each missing bytes that its sizes promise.
    for (std::size_t n = 0; n < v.size(); ++n) {
        std::vector<std::uint8_t> cut(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(parseWave(cut)) << n;
    }
    // The whole file must parse, so the failures in the loop come from the cuts alone.
    EXPECT_TRUE(parseWave(v));
}

TEST(WaveFile, MissingAndOversizedFiles) {
    audio_test::TempDir dir;
    auto missing = readWaveFile(dir / "none.wav");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, K::Io);
    audio_test::writeBytes(dir / "big.wav", canonical(1000));
    // The limit of 100 is below the 2044-byte file (44 + 1000 × 2), and going over it is also
    // reported as Io.
    auto big = readWaveFile(dir / "big.wav", 100);
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().kind, K::Io);
}

}  // namespace
